// The 3-D store drawn with OpenGL: in a window of Content::Canvas_3D through
// a QOpenGLWidget, and into other targets (bitmaps, the hardcopy) through an
// off-screen frame buffer whose picture becomes an image of the target.
#include <GL/gl.h>

#include <QFont>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWidget>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "guikit/graphics.h"
#include "guikit/kit_state.h"
#include "guikit/qt/qt_backend.h"
#include "guikit/qt/qt_render.h"
#include "guikit/qt/qt_state.h"
#include "guikit/scene3d.h"

namespace guikit {

namespace {

using Vec = std::array<double, 3>;

Vec sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(Vec a, Vec b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector comes back as straight up instead of dividing by zero. Collapsed facets and
// vertices used by no facet rely on this for their normals.
Vec unit(Vec a) {
  double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return n > 0 ? Vec{a[0] / n, a[1] / n, a[2] / n} : Vec{0, 1, 0};
}

// Red sits in the lowest byte: 0xC031A0 gives red 160, green 49, blue 192.
void colour(int rgb) { glColor3ub(static_cast<GLubyte>(rgb & 255), static_cast<GLubyte>((rgb >> 8) & 255), static_cast<GLubyte>((rgb >> 16) & 255)); }

// With lighting on, OpenGL shades from the material and ignores the current colour, so the lit
// facets need this call rather than colour() alone.
void material(int rgb) {
  float c[4] = {(rgb & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, ((rgb >> 16) & 255) / 255.f, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
  colour(rgb);
}

// The camera: perspective looking from the eye at the origin, y up.
void camera(const Scene_View& view, int w, int h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  double aspect = h > 0 ? static_cast<double>(w) / h : 1;
  // Half of a 30 degree vertical field of view: top is 0.1 * tan(15°), about 0.027, and the width
  // follows the aspect. Geometry nearer than 0.1 or farther than 200 from the eye plane is
  // clipped.
  double near = 0.1, far = 200, top = near * std::tan(15 * std::numbers::pi / 180);
  glFrustum(-top * aspect, top * aspect, -top, top, near, far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  Vec eye{view.eye[0], view.eye[1], view.eye[2]};
  Vec f = unit(sub({0, 0, 0}, eye));
  Vec up{0, 1, 0};
  // Looking almost straight up or down (within about 2.6 degrees), the cross product with the y
  // axis would shrink towards zero and leave no usable sideways direction, so -z serves as up.
  if (std::abs(f[1]) > 0.999) up = {0, 0, -1};
  // u needs no unit(): s and f are already perpendicular and of length 1.
  Vec s = unit(cross(f, up)), u = cross(s, f);
  // OpenGL reads the matrix column by column, so its rows are s, u and -f: the view direction ends
  // up on the negative z axis.
  double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
  glMultMatrixd(m);
  // Issued last, so applied to the vertices first: they are moved to put the eye at the origin and
  // only then turned.
  glTranslated(-eye[0], -eye[1], -eye[2]);
}

// Vertex indexes count from 0 here and are not range checked, unlike material numbers, which count
// from 1.
Vec vertex(const Scene_Store& s, int i) {
  return {s.x[static_cast<std::size_t>(i)], s.y[static_cast<std::size_t>(i)], s.z[static_cast<std::size_t>(i)]};
}

Vec facet_normal(const Scene_Store& s, const Scene_Facet& f) {
  // Newell's method: robust for any planar polygon.
  Vec n{0, 0, 0};
  // The modulo closes the polygon. A last vertex repeating the first is harmless, since an edge of
  // no length adds zero. The unit square (0,0), (1,0), (1,1), (0,1) at z = 0 sums to (0,0,2),
  // which becomes (0,0,1), so counter-clockwise outlines face the viewer.
  for (std::size_t i = 0; i < f.vertices.size(); ++i) {
    Vec a = vertex(s, f.vertices[i]), b = vertex(s, f.vertices[(i + 1) % f.vertices.size()]);
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return unit(n);
}

// With `use_material` each facet takes its own material's colour and `fixed` is ignored; without
// it all facets get `fixed`. `smooth` chooses normals per vertex instead of per facet.
void draw_facets(const Scene_Store& s, bool lit, bool smooth, bool use_material, int fixed) {
  std::vector<Vec> normals;
  if (smooth) {
    // Each vertex sums the unit normals of the facets that name it, so large and small facets
    // weigh the same. Sharing goes by index: two vertices at the same place but with different
    // indexes keep a crease between them.
    normals.assign(s.x.size(), Vec{0, 0, 0});
    for (const auto& f : s.facets) {
      Vec n = facet_normal(s, f);
      for (int v : f.vertices)
        for (int k = 0; k < 3; ++k) normals[static_cast<std::size_t>(v)][static_cast<std::size_t>(k)] += n[static_cast<std::size_t>(k)];
    }
    for (auto& n : normals) n = unit(n);
  }
  for (const auto& f : s.facets) {
    int rgb = use_material ? s.materials[static_cast<std::size_t>(f.material - 1)] : fixed;
    if (lit)
      material(rgb);
    else
      colour(rgb);
    Vec n = facet_normal(s, f);
    glBegin(GL_POLYGON);
    // One normal before the vertices holds for the whole polygon.
    if (!smooth) glNormal3d(n[0], n[1], n[2]);
    for (int v : f.vertices) {
      if (smooth) {
        const Vec& vn = normals[static_cast<std::size_t>(v)];
        glNormal3d(vn[0], vn[1], vn[2]);
      }
      Vec p = vertex(s, v);
      glVertex3d(p[0], p[1], p[2]);
    }
    glEnd();
  }
}

// Texts as the outlines of their glyphs in the text's frame.
void draw_texts(const Scene_Store& s) {
  QFont font("DejaVu Sans");
  // Glyphs are laid out 100 pixels to the em and scaled by 1/100, so the em is one unit before the
  // text's transform sizes it.
  font.setPixelSize(100);
  for (const auto& t : s.texts) {
    QPainterPath path;
    path.addText(0, 0, font, QString::fromStdString(t.text));
    QRectF box = path.boundingRect();
    double scale = 1.0 / 100;
    // 1 centres the text on its origin, 2 ends it there, and other values start it there. With a
    // box 240 wide, 1 gives dx = -120, so the outline runs from -1.2 to 1.2 once box.left() is
    // taken off.
    double dx = t.justify == 1 ? -box.width() / 2 : t.justify == 2 ? -box.width() : 0;
    colour(s.materials[static_cast<std::size_t>(t.material - 1)]);
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
      glBegin(GL_LINE_LOOP);
      for (const QPointF& q : poly) {
        // Qt's y grows downwards and the scene's upwards, hence the minus; the baseline stays at y
        // = 0.
        auto p = Transform_Point(t.transform, (q.x() + dx - box.left()) * scale, -q.y() * scale, 0);
        glVertex3d(p[0], p[1], p[2]);
      }
      glEnd();
    }
  }
}

void draw_lines(const Scene_Store& s) {
  glBegin(GL_LINES);
  for (const auto& l : s.lines) {
    colour(s.materials[static_cast<std::size_t>(l.material - 1)]);
    glVertex3d(l.from[0], l.from[1], l.from[2]);
    glVertex3d(l.to[0], l.to[1], l.to[2]);
  }
  glEnd();
}

// Draws the store in the current context into a viewport of w by h.
void draw_scene(const Scene_View& view, int w, int h) {
  // The store is read at the time of drawing, not kept with the view: a window repainted later
  // shows whatever the store holds then.
  const Scene_Store& s = Scene();
  glViewport(0, 0, w, h);
  int bg = view.background;
  glClearColor((bg & 255) / 255.f, ((bg >> 8) & 255) / 255.f, ((bg >> 16) & 255) / 255.f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Facets may be seen from behind, so none are culled; two-sided lighting below flips the normal
  // for back faces.
  glDisable(GL_CULL_FACE);
  camera(view, w, h);
  float light[4] = {static_cast<float>(view.light[0]), static_cast<float>(view.light[1]),
                    static_cast<float>(view.light[2]), 1};
  // The position is transformed by the modelview matrix in force at this call, so it must follow
  // camera() for the light to stay fixed in the scene. The final 1 makes it a point, not a
  // direction.
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  float white[4] = {1, 1, 1, 1}, ambient[4] = {0.25f, 0.25f, 0.25f, 1};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  switch (view.render) {
    case Render::Wireframe:
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      draw_facets(s, false, false, false, s.edge_colour);
      break;
    case Render::Hidden_Lines:
      // The facets are first filled in the background colour and pushed slightly back in depth.
      // They hide the edges behind them, while their own edges, drawn next at true depth, win the
      // depth test.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1, 1);
      draw_facets(s, false, false, false, bg);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      draw_facets(s, false, false, false, s.edge_colour);
      break;
    case Render::Solid:
      draw_facets(s, false, false, true, 0);
      break;
    case Render::Lit_Flat:
    // Gouraud and Phong take the same path: light is computed at the vertices and blended across
    // the facet.
    case Render::Lit_Gouraud:
    case Render::Lit_Phong:
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_NORMALIZE);
      glShadeModel(view.render == Render::Lit_Flat ? GL_FLAT : GL_SMOOTH);
      draw_facets(s, true, view.render != Render::Lit_Flat, true, 0);
      // Lines and texts carry no normals and are coloured by colour(), so lighting must be off
      // before they are drawn.
      glDisable(GL_LIGHTING);
      break;
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  draw_lines(s);
  draw_texts(s);
  glFlush();
}

// The 3-D content of a window. Qt_Scene_Draw stores a view here and asks for a repaint; paintGL
// then draws the store from it as often as Qt needs. Input goes the other way, posted to the kit's
// queue under `handle`.
class Scene_Widget : public QOpenGLWidget {
 public:
  Scene_Widget(int h, QWidget* parent) : QOpenGLWidget(parent), handle(h) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  int handle;
  Scene_View view;
  bool drawn = false;

 protected:
  void paintGL() override {
    // The viewport is in device pixels: a width of 320 at a ratio of 2 needs 640.
    if (drawn) draw_scene(view, static_cast<int>(width() * devicePixelRatioF()),
                      static_cast<int>(height() * devicePixelRatioF()));
  }
  void resizeGL(int w, int h) override {
    if (Window_Model* m = Window_Of(handle)) {
      m->width = w;
      m->height = h;
    }
  }
  // If the window is no longer in the model the event is still posted, but without a position.
  void post_mouse(Event_Kind kind, QPointF at, int value) {
    Event e;
    e.kind = kind;
    e.window = handle;
    e.values[0] = value;
    if (Window_Model* w = Window_Of(handle)) {
      Point u = Pixel_To_Units_Of(*w, at.x(), at.y());
      e.x = u.x;
      e.y = u.y;
    }
    Qt_Post(e);
  }
  void mousePressEvent(QMouseEvent* m) override {
    post_mouse(Event_Kind::Mouse_Down, m->position(), m->button() == Qt::RightButton ? 2 : 1);
  }
  void mouseReleaseEvent(QMouseEvent* m) override {
    post_mouse(Event_Kind::Mouse_Up, m->position(), m->button() == Qt::RightButton ? 2 : 1);
  }
  void mouseMoveEvent(QMouseEvent* m) override {
    // Mouse tracking is on, so moves arrive with no button held too, as 0.
    post_mouse(Event_Kind::Mouse_Move, m->position(), m->buttons() & Qt::LeftButton ? 1 : 0);
  }
  void wheelEvent(QWheelEvent* w) override {
    // The wheel is reported as a press of button 4 (up) or 5.
    post_mouse(Event_Kind::Mouse_Down, w->position(), w->angleDelta().y() > 0 ? 4 : 5);
  }
  void showEvent(QShowEvent*) override {
    Event e;
    e.kind = Event_Kind::Expose;
    e.window = handle;
    Qt_Post(e);
  }
};

// The store drawn off screen into a picture of w by h; null without OpenGL.
QImage offscreen(const Scene_View& view, int w, int h) {
  QOpenGLContext context;
  QSurfaceFormat format;
  format.setDepthBufferSize(24);
  // The drawing uses glBegin, the matrix stacks and built-in lighting, which a core profile does
  // not have.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  context.setFormat(format);
  if (!context.create()) return {};
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) return {};
  QImage img;
  {
    // The inner block destroys the frame buffer while its context is still current, so that its
    // OpenGL objects can be released.
    QOpenGLFramebufferObject fbo(w, h, QOpenGLFramebufferObject::Depth);
    if (fbo.bind()) {
      draw_scene(view, w, h);
      // Qt_Scene_Draw reads the rows as QRgb, which depends on this 32-bit format.
      img = fbo.toImage().convertToFormat(QImage::Format_RGB32);
      fbo.release();
    }
  }
  context.doneCurrent();
  return img;
}

}  // namespace

QWidget* Qt_Make_Scene_Widget(int handle, QWidget* parent) { return new Scene_Widget(handle, parent); }

void Qt_Scene_Draw(int target, const Scene_View& view) {
  if (target >= 0)
    if (auto* w = dynamic_cast<Scene_Widget*>(Qt_Content(target))) {
      w->view = view;
      w->drawn = true;
      // This only schedules a paint: of several draws before the next one, the last view wins.
      w->update();
      return;
    }
  // Any other target: a picture of the store over the drawing area.
  Window_Model* t = Drawing_Target();
  if (!t) return;
  // The area is a fraction of the target: 0.25 to 0.75 of a width of 300 gives 150 pixels. The
  // absolute value allows for reversed corners.
  int w = static_cast<int>(std::lround(t->width * std::abs(t->area.x2 - t->area.x1)));
  int h = static_cast<int>(std::lround(t->height * std::abs(t->area.y2 - t->area.y1)));
  if (w <= 0 || h <= 0) return;
  QImage img = offscreen(view, w, h);
  if (img.isNull()) return;
  std::vector<int> pixels;
  pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int row = 0; row < img.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(row));
    for (int col = 0; col < img.width(); ++col)
      pixels.push_back(Rgb(qRed(line[col]), qGreen(line[col]), qBlue(line[col])));
  }
  // Spanning the current units corner to corner fills the area whatever units the program has set.
  Rect u = Units();
  Draw_Image(u.x1, u.y1, u.x2, u.y2, img.width(), img.height(), pixels);
}

}  // namespace guikit
