#!/usr/bin/python3
"""Checks the kit's CGM files with an independent reader: LibreOffice's CGM
import (Debian's libreoffice-impress-nogui), converting them to PDF.

tools/gen/cgm_sample.cpp is built against the kit's libraries of a build
folder and writes one picture of figures (filled and outlined polygons, a
circle, a pie sector, a dashed line, markers, a polyline, a rectangle, an
arrow and a 4 x 2 image) as CGM and as PostScript from the same drawing
calls, the picture again with a level text, and once more with a text
turned by 90 degrees.  Then:
  - the CGM is converted to PDF by LibreOffice, and the PDF (Ghostscript)
    and the PostScript (Ghostscript) are rendered at 560 x 315 pixels; the
    share of pixels differing by more than 96 in a colour component, outside
    the image, must stay under 2 % (the dash pattern of a dashed line is
    the reader's own);
  - whether the reader shows the image (cell array) is recorded;
  - the level text must come out of the PDF as its characters (Latin-1
    "º" included); its place and size against the PostScript's are
    recorded;
  - whether the reader loads the file with the turned text is recorded.

Needs LibreOffice's Impress import (apt-get install --no-install-recommends
libreoffice-impress-nogui; no tier of scripts/setup installs it), Ghostscript
and g++.  Run from the repository root, with the kit built (build/test by
default):
    /usr/bin/python3 tools/gen/check_cgm_reader.py [build folder]
Exits non-zero on a failed check; the findings go to
guikit/testdata/cgm_reader_check.txt.
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
W, H = 560, 315
# The image's box in pixels of the picture (x 0.42..0.62, y 0.88..0.98 of
# the units, y up), with a margin of two pixels.
IMAGE_BOX = (int(0.42 * W) - 2, int(0.02 * H) - 2, int(0.62 * W) + 2, int(0.12 * H) + 2)


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def ppm(path):
    d = open(path, 'rb').read()
    toks, i = [], 0
    while len(toks) < 4:
        while d[i:i + 1].isspace():
            i += 1
        if d[i:i + 1] == b'#':
            while d[i:i + 1] != b'\n':
                i += 1
            continue
        j = i
        while not d[j:j + 1].isspace():
            j += 1
        toks.append(d[i:j])
        i = j
    i += 1
    w, h = int(toks[1]), int(toks[2])
    return w, h, d[i:i + w * h * 3]


def gs_render(source, out, fit=False):
    """A picture of W x H pixels: PostScript at 96 pixels to the inch, a PDF
    fitted to it (LibreOffice puts a 16:9 picture on its whole page)."""
    run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=ppmraw', '-g%dx%d' % (W, H)] +
        (['-dPDFFitPage'] if fit else ['-r96']) + ['-sOutputFile=' + out, source])
    return ppm(out)


def render_pdf(pdf, out):
    return gs_render(pdf, out, fit=True)


def cell_array_precision_at(data):
    """The offset of the local colour precision of the first cell array."""
    i = 0
    while i < len(data):
        head = (data[i] << 8) | data[i + 1]
        i += 2
        cls, ident, n = head >> 12, (head >> 5) & 0x7F, head & 31
        if n == 31:
            start = i + 2
            while True:
                word = (data[i] << 8) | data[i + 1]
                size = word & 0x7FFF
                i += 2 + size + size % 2
                if not word & 0x8000:
                    break
        else:
            start = i
            i += n + n % 2
        if (cls, ident) == (4, 9):
            return start + 16  # after P, Q, R, nx and ny
    return None


def image_shown(img):
    """Whether the image's box holds its colours (else the reader left it white)."""
    w, _, px = img
    x0, y0, x1, y1 = IMAGE_BOX
    coloured = sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if min(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) < 200)
    return 'shown' if coloured > 0.5 * (x1 - x0) * (y1 - y0) else 'not shown (left white)'


def dark_extent(img, rows, limit=60):
    w, h, px = img
    xs, ys = [], []
    for y in range(*rows):
        for x in range(w):
            k = (y * w + x) * 3
            if max(px[k:k + 3]) < limit:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build', 'test'))
    libs = [os.path.join(build, 'guikit', 'libguikit.a'),
            os.path.join(build, 'orbelin', 'text', 'liborbelin_text.a')]
    for lib in libs:
        if not os.path.exists(lib):
            sys.exit('missing %s: build the guikit target first' % lib)
    cache = open(os.path.join(build, 'CMakeCache.txt')).read()
    flags = ['-fsanitize=address,undefined'] if 'QUORVANE_SANITIZE:BOOL=ON' in cache else []
    for tool in ('soffice', 'gs', 'g++'):
        if not shutil.which(tool):
            sys.exit('%s is not installed' % tool)
    version = run(['soffice', '--version']).stdout.strip()

    work = tempfile.mkdtemp(prefix='cgm_check_')
    env = dict(os.environ, HOME=work)  # LibreOffice's profile goes there
    try:
        sample = os.path.join(work, 'cgm_sample')
        run(['g++', '-std=c++20', '-O1', '-I' + ROOT] + flags +
            [os.path.join(ROOT, 'tools', 'gen', 'cgm_sample.cpp')] + libs + ['-o', sample])
        run([sample, work])
        # The figures again with the cell array's precision given as 24.
        data = bytearray(open(os.path.join(work, 'figures.cgm'), 'rb').read())
        at = cell_array_precision_at(data)
        data[at:at + 2] = (24).to_bytes(2, 'big')
        open(os.path.join(work, 'cells24.cgm'), 'wb').write(data)
        converted = {}
        for name in ('figures', 'text', 'rotated', 'cells24'):
            subprocess.run(['soffice', '--headless', '--convert-to', 'pdf', '--outdir', work,
                            os.path.join(work, name + '.cgm')], capture_output=True, env=env, timeout=300)
            converted[name] = os.path.exists(os.path.join(work, name + '.pdf'))
        findings, failed = [], False

        def check(ok, text):
            nonlocal failed
            failed |= not ok
            findings.append(('  ok    ' if ok else '  FAIL  ') + text)

        check(converted['figures'], 'figures.cgm loads and converts to PDF')
        check(converted['text'], 'text.cgm loads and converts to PDF')
        if converted['figures']:
            a = render_pdf(os.path.join(work, 'figures.pdf'), os.path.join(work, 'figures_pdf.ppm'))
            b = gs_render(os.path.join(work, 'figures.ps'), os.path.join(work, 'figures_ps.ppm'))
            differing = counted = 0
            x0, y0, x1, y1 = IMAGE_BOX
            for y in range(H):
                for x in range(W):
                    k = (y * W + x) * 3
                    pa, pb = a[2][k:k + 3], b[2][k:k + 3]
                    if x0 <= x <= x1 and y0 <= y <= y1:
                        continue
                    counted += 1
                    differing += any(abs(pa[i] - pb[i]) > 96 for i in range(3))
            share = differing / counted
            check(share < 0.02, 'figures: %.2f %% of the pixels outside the image differ from the '
                  'PostScript rendering (limit 2 %%)' % (100 * share))
            findings.append('  note  image (cell array, local colour precision 8, bits a colour '
                            'component): %s' % image_shown(a))
            if converted['cells24']:
                c = render_pdf(os.path.join(work, 'cells24.pdf'), os.path.join(work, 'cells24.ppm'))
                findings.append('  note  the same with the precision given as 24 (bits a cell): %s'
                                % image_shown(c))
        if converted['text']:
            r = subprocess.run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=txtwrite',
                                '-sOutputFile=-', os.path.join(work, 'text.pdf')],
                               capture_output=True)
            text = r.stdout.decode('utf-8', 'replace')
            check('2Theta(\u00ba) Ag' in text, 'the text comes back as "2Theta(\u00ba) Ag"')
            a = render_pdf(os.path.join(work, 'text.pdf'), os.path.join(work, 'text_pdf.ppm'))
            b = gs_render(os.path.join(work, 'text.ps'), os.path.join(work, 'text_ps.ppm'))
            rows = (int(0.5 * H), int(0.85 * H))  # below the dashed line, above the rectangle
            ea, eb = dark_extent(a, rows), dark_extent(b, rows)
            if ea and eb:
                findings.append('  note  text drawn at x %d, base line y %d (pixels, y down): '
                                'PostScript spans x %d..%d, y %d..%d; the reader x %d..%d, y %d..%d '
                                '(height %.2f of the PostScript\'s)'
                                % (int(0.3 * W), int(0.7 * H), eb[0], eb[2], eb[1], eb[3], ea[0], ea[2],
                                   ea[1], ea[3], (ea[3] - ea[1]) / max(1, eb[3] - eb[1])))
                findings.append('        the text is left-justified on its base line; the reader puts its '
                                'middle %+d pixels from the point and its top %+d pixels below the base '
                                'line' % ((ea[0] + ea[2]) // 2 - int(0.3 * W), ea[1] - int(0.7 * H)))
        findings.append('  note  rotated.cgm (a text turned by 90 degrees): %s'
                        % ('loads' if converted['rotated'] else 'the reader refuses to load it'))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    report = ['CGM files of the kit read by an independent reader',
              'Reader: LibreOffice CGM import (%s), converted to PDF, rendered by Ghostscript.' % version,
              'Written by tools/gen/check_cgm_reader.py from tools/gen/cgm_sample.cpp: a 560 x 315',
              'picture of figures (filled and outlined polygons, a circle, a pie sector, a dashed',
              'line, markers, a polyline, a rectangle, an arrow, a 4 x 2 image) written as CGM and',
              'as PostScript from the same drawing calls; the PostScript rendered by Ghostscript is',
              'the reference.', ''] + findings
    out = os.path.join(ROOT, 'guikit', 'testdata', 'cgm_reader_check.txt')
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, 'w') as f:
        f.write('\n'.join(report) + '\n')
    print('\n'.join(report))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
