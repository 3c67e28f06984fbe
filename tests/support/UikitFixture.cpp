/*
 * Writes the kit's test skin: the layout and id header are copied from the source tree with CR LF
 * line ends, the layout also getting a UTF-8 byte-order mark, and the bitmaps are painted with
 * QPainter and saved as BMP. The drawing helpers use the header's colour tables, so each state has
 * its own shade; strips put the states side by side as normal, hot, pressed, disabled, followed
 * for check boxes by the same four checked.
 */
#include "support/UikitFixture.h"

#include "support/TempHome.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

namespace {

using namespace uikit_fixture;

// Unpacks 0xRRGGBB into a QColor: for 0x2F4F6F, red 0x2F, green 0x4F, blue 0x6F.
QColor rgb(unsigned value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

QImage blank(int w, int h, unsigned fill)
{
	QImage image(w, h, QImage::Format_RGB32);
	image.fill(rgb(fill));
	return image;
}

void maskCorners(QImage &image)
{
	QPainter p(&image);
	p.setPen(Qt::NoPen);
	p.setBrush(rgb(MaskRgb));
	const int w = image.width(), h = image.height(), c = MaskCorner;
	// Paints a right triangle with legs of MaskCorner pixels in MaskRgb at each corner; the far
	// points use w and h, not w - 1, so each triangle reaches the image's edge.
	p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(c, 0), QPoint(0, c)}));
	p.drawPolygon(QPolygon({QPoint(w, 0), QPoint(w - c, 0), QPoint(w, c)}));
	p.drawPolygon(QPolygon({QPoint(0, h), QPoint(c, h), QPoint(0, h - c)}));
	p.drawPolygon(QPolygon({QPoint(w, h), QPoint(w - c, h), QPoint(w, h - c)}));
}

QImage windowBackground(int w, int h, int title, bool masked)
{
	QImage image = blank(w, h, MainBodyRgb);
	QPainter p(&image);
	// The top title rows take MainTitleRgb, then a one-pixel frame goes over body and band; the
	// corners are masked last, so they cover the frame.
	p.fillRect(0, 0, w, title, rgb(MainTitleRgb));
	p.setPen(rgb(0x89A6C4));
	p.drawRect(0, 0, w - 1, h - 1);
	// The painter is ended before maskCorners opens its own on the same image, as a QImage takes
	// one active painter at a time.
	p.end();
	if (masked)
		maskCorners(image);
	return image;
}

// One state of a button face: its shade, a lighter rim, and for the box buttons a glyph.
void drawFace(QPainter &p, const QRect &r, int state, char glyph)
{
	// state indexes StateRgb from 0 to 3; the glyph's box sits 5 pixels in from each edge, and any
	// glyph other than 'x' or '_' draws nothing.
	p.fillRect(r, rgb(StateRgb[state]));
	p.setPen(rgb(0xDDE6F0));
	p.drawRect(r.adjusted(0, 0, -1, -1));
	p.setPen(QPen(Qt::white, 2));
	const QRect g = r.adjusted(5, 5, -5, -5);
	if (glyph == 'x') {
		p.drawLine(g.topLeft(), g.bottomRight());
		p.drawLine(g.topRight(), g.bottomLeft());
	} else if (glyph == '_') {
		p.drawLine(g.bottomLeft(), g.bottomRight());
	}
}

QImage combinedFaces(int partWidth, int h, char glyph)
{
	// Four faces side by side, each partWidth wide: the push button's 70 x 24 parts make a 280 x
	// 24 strip.
	QImage image = blank(partWidth * 4, h, 0);
	QPainter p(&image);
	for (int state = 0; state < 4; ++state)
		drawFace(p, QRect(state * partWidth, 0, partWidth, h), state, glyph);
	return image;
}

// A check box or radio button image: the box at the left on the page colour, ticked in checked states.
void drawCheck(QPainter &p, const QRect &part, unsigned pageRgb, int state, bool checked, bool round)
{
	p.fillRect(part, rgb(pageRgb));
	// The 14-pixel box is centred vertically: for an 18-pixel part its top is (18 - 14) / 2 = 2
	// pixels down.
	const QRect box(part.left() + 2, part.top() + (part.height() - 14) / 2, 14, 14);
	p.setPen(rgb(0xFFFFFF));
	p.setBrush(rgb(StateRgb[state]));
	if (round)
		p.drawEllipse(box);
	else
		p.drawRect(box);
	if (checked) {
		p.setPen(QPen(Qt::white, 2));
		p.setBrush(Qt::white);
		if (round)
			p.drawEllipse(box.adjusted(4, 4, -4, -4));
		else
			p.drawPolyline(
			    QPolygon({box.topLeft() + QPoint(3, 7), box.topLeft() + QPoint(6, 10), box.topLeft() + QPoint(11, 3)}));
	}
	p.setBrush(Qt::NoBrush);
}

QImage combinedChecks(int partWidth, int h, unsigned pageRgb, bool round)
{
	QImage image = blank(partWidth * 8, h, pageRgb);
	QPainter p(&image);
	// Parts 0 to 3 are the unchecked states and 4 to 7 the same states checked, so i % 4 picks the
	// shade and i >= 4 the tick.
	for (int i = 0; i < 8; ++i)
		drawCheck(p, QRect(i * partWidth, 0, partWidth, h), pageRgb, i % 4, i >= 4, round);
	return image;
}

QImage singleCheck(int w, int h, unsigned pageRgb, int state, bool checked)
{
	QImage image = blank(w, h, pageRgb);
	QPainter p(&image);
	drawCheck(p, image.rect(), pageRgb, state, checked, false);
	return image;
}

QImage framed(int w, int h, unsigned fill, unsigned frame)
{
	QImage image = blank(w, h, fill);
	QPainter p(&image);
	p.setPen(rgb(frame));
	p.drawRect(0, 0, w - 1, h - 1);
	return image;
}

QImage comboFaces()
{
	QImage image = blank(80, 20, 0xFFFFFF);
	QPainter p(&image);
	for (int state = 0; state < 4; ++state) {
		const QRect part(state * 20, 0, 20, 20);
		p.fillRect(part, rgb(state == 3 ? 0xE0E0E0 : 0xFFFFFF));
		p.setPen(rgb(StateRgb[state]));
		p.drawRect(part.adjusted(0, 0, -1, -1));
		// The arrow sits right of the split point, so it stays at the right edge when stretched.
		p.setBrush(rgb(StateRgb[state]));
		p.drawPolygon(
		    QPolygon({QPoint(part.left() + 9, 8), QPoint(part.left() + 17, 8), QPoint(part.left() + 13, 13)}));
		p.setBrush(Qt::NoBrush);
	}
	return image;
}

QImage treeButton(bool expanded)
{
	QImage image = framed(9, 9, 0xFFFFFF, 0x808080);
	QPainter p(&image);
	p.setPen(Qt::black);
	p.drawLine(2, 4, 6, 4);
	// Expanded shows a minus; collapsed adds the vertical stroke that makes a plus.
	if (!expanded)
		p.drawLine(4, 2, 4, 6);
	return image;
}

// A vertical scroll bar's background in a state: arrow buttons of 19 pixels at both ends, the track between.
QImage scrollBackground(int state)
{
	// The image starts in the track colour; the buttons cover rows 0 to 18 and 41 to 59, leaving
	// rows 19 to 40 as track.
	QImage image = blank(21, 60, TrackRgb[state]);
	QPainter p(&image);
	p.setRenderHint(QPainter::Antialiasing);
	for (const bool top : {true, false}) {
		const QRect button = top ? QRect(0, 0, 21, 19) : QRect(0, 41, 21, 19);
		p.fillRect(button, rgb(StateRgb[state]));
		p.setPen(rgb(0xDDE6F0));
		p.setBrush(Qt::NoBrush);
		p.drawRect(button.adjusted(0, 0, -1, -1));
		p.setPen(Qt::NoPen);
		p.setBrush(Qt::white);
		const int c = button.center().x(), m = button.center().y();
		// The triangles point up in the top button and down in the bottom one, 10 pixels wide and
		// 6 high around the button's centre.
		p.drawPolygon(top ? QPolygon({QPoint(c - 5, m + 3), QPoint(c + 5, m + 3), QPoint(c, m - 3)})
		                  : QPolygon({QPoint(c - 5, m - 3), QPoint(c + 5, m - 3), QPoint(c, m + 3)}));
	}
	return image;
}

// A thumb in a state: its shade inside a dark rim with a light inner edge (the kit stretches it around its
// middle, so it carries nothing there that would smear).
QImage scrollThumb(int state)
{
	QImage image = blank(21, 21, TrackRgb[state]);
	QPainter p(&image);
	// The fill and rim cover columns 2 to 18, so columns 0, 1, 19 and 20 keep the track colour on
	// both sides.
	p.fillRect(2, 0, 17, 21, rgb(ThumbRgb[state]));
	p.setPen(rgb(0x33475C));
	p.drawRect(2, 0, 16, 20);
	p.setPen(rgb(0xE8EEF6));
	p.drawLine(3, 1, 3, 19);
	return image;
}

// A call-type picture of the history: a 28-pixel square of its colour with an arrow for the direction.
QImage callPicture(unsigned colour, bool incoming)
{
	QImage image = blank(28, 28, 0xFFFFFF);
	QPainter p(&image);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(rgb(colour));
	p.drawEllipse(QRect(4, 4, 20, 20));
	p.setPen(QPen(Qt::white, 2));
	const QPoint tail = incoming ? QPoint(18, 10) : QPoint(10, 18);
	const QPoint head = incoming ? QPoint(10, 18) : QPoint(18, 10);
	// The two barbs run back along both axes: for incoming, head (10, 18) gets strokes to (10, 12)
	// and (16, 18).
	const int back = incoming ? 6 : -6;
	p.drawLine(tail, head);
	p.drawLine(head, head + QPoint(0, -back));
	p.drawLine(head, head + QPoint(back, 0));
	return image;
}

void save(const QImage &image, const QString &folder, const char *name)
{
	// A failed save fails the test and names the file; ASSERT in a void helper returns only from
	// the helper, so the caller goes on writing.
	ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name), "BMP")) << name;
}

std::string crlfWithBom(const std::string &text)
{
	// Puts a CR before each LF after the byte-order mark; text that already has CR LF would end up
	// with CR CR LF.
	std::string out = "\xEF\xBB\xBF";
	for (char ch : text) {
		if (ch == '\n')
			out += '\r';
		out += ch;
	}
	return out;
}

} // namespace

std::string WriteUikitFixture(const std::string &folder, const std::function<std::string(std::string)> &edit)
{
	const QString dir = QString::fromStdString(folder);
	QDir().mkpath(dir);
	const std::string source = std::string(ORVANE_SOURCE_DIR) + "/tests/fixtures/uikit/";
	std::string layout = ReadTestFile(source + "the.xui");
	// edit sees the repository text with LF ends, so its patterns need no CR.
	if (edit)
		layout = edit(layout);
	WriteTestFile(folder + "/the.xui", crlfWithBom(layout));
	std::string header = ReadTestFile(source + "Resource.h");
	std::string headerCrlf;
	// The header gets CR LF but no byte-order mark.
	for (char ch : header) {
		if (ch == '\n')
			headerCrlf += '\r';
		headerCrlf += ch;
	}
	WriteTestFile(folder + "/Resource.h", headerCrlf);

	// page is the fill of the page image and the background of the single check images.
	const unsigned page = 0xEEF2F7;
	// The layout spells this one "FIX_MAIN.bmp": found without regard to case.
	save(windowBackground(240, 160, 24, true), dir, "fix_main.bmp");
	save(windowBackground(200, 100, 20, true), dir, "fix_dialog.bmp");
	save(windowBackground(300, 200, 28, false), dir, "fix_setting.bmp");
	save(framed(180, 150, page, 0xB0B8C8), dir, "fix_page.bmp");
	save(framed(100, 60, 0xDCE4EE, 0x5070A0), dir, "fix_pane.bmp");
	save(combinedFaces(18, 18, '_'), dir, "btn_min.bmp");
	const char *closeNames[4] = {"btn_close_n.bmp", "btn_close_h.bmp", "btn_close_s.bmp", "btn_close_d.bmp"};
	// The close button's faces are four files, one per state, where the minimise button has one
	// strip.
	for (int state = 0; state < 4; ++state) {
		QImage face = blank(18, 18, 0);
		QPainter p(&face);
		drawFace(p, face.rect(), state, 'x');
		p.end();
		save(face, dir, closeNames[state]);
	}
	save(combinedFaces(70, 24, 0), dir, "btn_push.bmp");
	save(combinedChecks(140, 18, MainBodyRgb, false), dir, "chk.bmp");
	save(combinedChecks(70, 18, MainBodyRgb, true), dir, "radio.bmp");
	const char *checkNames[8] = {"chk_n.bmp",  "chk_h.bmp",  "chk_s.bmp",  "chk_d.bmp",
	                             "chk_cn.bmp", "chk_ch.bmp", "chk_cs.bmp", "chk_cd.bmp"};
	for (int i = 0; i < 8; ++i)
		save(singleCheck(160, 18, page, i % 4, i >= 4), dir, checkNames[i]);
	save(framed(20, 20, 0xFFFFFF, 0x7A8CA8), dir, "edit_bk.bmp");
	save(comboFaces(), dir, "combo_bk.bmp");
	save(treeButton(false), dir, "tree_collapse.bmp");
	save(treeButton(true), dir, "tree_expand.bmp");
	save(framed(160, 20, 0xC8D2E0, 0x8090A8), dir, "slider_bk.bmp");
	save(framed(160, 20, 0x3C78C8, 0x8090A8), dir, "slider_mark.bmp");
	save(combinedFaces(10, 20, 0), dir, "slider_thumb.bmp");
	save(framed(160, 12, 0xFFFFFF, 0x8090A8), dir, "progress_bk.bmp");
	save(framed(160, 12, 0x4CAF50, 0x2E7D32), dir, "progress_fill.bmp");
	// Loaded by the program's own windows through LoadBitmapFile, as the skin writer spells them.
	const char *states = "NHSD";
	for (int state = 0; state < 4; ++state) {
		// states gives N, H, S, D for state 0 to 3, so state 2 writes ScrollBar_S.bmp and
		// ScrollBarThumb_S.bmp.
		const std::string bk = std::string("ScrollBar_") + states[state] + ".bmp";
		const std::string thumb = std::string("ScrollBarThumb_") + states[state] + ".bmp";
		save(scrollBackground(state), dir, bk.c_str());
		save(scrollThumb(state), dir, thumb.c_str());
	}
	for (int type = 0; type < 4; ++type) {
		const std::string name = "CallLog" + std::to_string(type + 1) + ".BMP";
		// Types 0 and 2 get incoming arrows, 1 and 3 outgoing; the names count from 1 and end in
		// upper-case .BMP.
		save(callPicture(CallRgb[type], type % 2 == 0), dir, name.c_str());
	}
	return folder + "/the.xui";
}
