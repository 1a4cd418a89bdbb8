#pragma once
// What the Qt backend keeps beside the kit's model: the widgets of windows,
// panes and dialogs, the pictures of canvases and bitmaps, the timers.
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>

#include "guikit/backend.h"

namespace guikit {

// A canvas: the picture of a window or pane, kept in an image and repainted
// from the kit's list of drawing calls when its size changes.
class Canvas : public QWidget {
 public:
  Canvas(int handle, QWidget* parent);
  int handle;
  QImage picture;
  bool shown = false;
  void render_all();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
};

struct Dialog_View {
  QPointer<QDialog> dialog;
  std::map<int, QWidget*> widgets;  // by field id
  std::map<int, QWidget*> captions;  // the caption labels of the kit's layout, by field id
  bool updating = false;            // the program is putting values: no user changes
  bool modal = false;
};

struct Qt_State {
  std::map<int, QPointer<QMainWindow>> frames;  // windows by handle
  std::map<int, QPointer<QWidget>> contents;    // canvas, text or 3-D widget by handle
  std::map<int, QImage> bitmaps;
  std::map<int, Dialog_View> dialogs;
  std::map<int, QTimer*> timers;
  bool posted = false;  // an event was queued since the pump last looked
};

Qt_State& Qt_Kit();

// Queues an event for Next_Event.
void Qt_Post(const Event& event);
// Translates a key of the keyboard into the kit's code (0: none).
int Qt_Key_Code(int qt_key, const QString& text);

// Dialogs (qt_dialogs.cpp).
int Qt_Dialog_Show(int id, Dialog_Mode mode);
void Qt_Dialog_Changed(int id, int field);
void Qt_Grid_Cell_Changed(int id, int field, int row, int column);
void Qt_Dialog_Hidden(int id);
void Qt_Dialog_Unloaded(int id);
void Qt_Dialog_In_Pane(int id, int pane);

// The 3-D view (qt_scene.cpp): a widget for Content::Canvas_3D and the
// drawing of the store into any target.
QWidget* Qt_Make_Scene_Widget(int handle, QWidget* parent);
void Qt_Scene_Draw(int target, const Scene_View& view);

}  // namespace guikit
