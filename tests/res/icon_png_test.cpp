// The desktop's icons in packaging/icons are the window's icon 128 at the sizes a desktop asks for,
// scaled by whole factors without smoothing. They are checked in, so that a build needs no image
// tool; this test keeps them in step with the XPM they come from, and makes them afresh from it
// when run with VEMO_WRITE_ICONS=1.

#include "framework/Resources.h"
#include "res/resource.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace {

QString PngPath(int nSize) {
  return QStringLiteral(VEMO_SOURCE_DIR "/packaging/icons/hicolor/%1x%1/apps/vemo.png").arg(nSize);
}

// Each pixel of the 32 x 32 image becomes a square of nSize / 32 pixels.
QImage Scaled(const QImage& icon, int nSize) {
  const int nFactor = nSize / icon.width();
  QImage scaled(nSize, nSize, QImage::Format_ARGB32);
  for (int y = 0; y < nSize; ++y) {
    for (int x = 0; x < nSize; ++x) {
      scaled.setPixel(x, y, icon.pixel(x / nFactor, y / nFactor));
    }
  }
  return scaled;
}

TEST(IconPngTest, EachSizeIsTheWindowIconScaledWithoutSmoothing) {
  const AFX_ICONRES* pRes = AfxFindIcon(IDR_MAINFRAME);
  ASSERT_NE(pRes, nullptr);
  const QImage icon = QImage(pRes->xpm.data()).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  const bool bWrite = qEnvironmentVariableIsSet("VEMO_WRITE_ICONS");
  for (const int nSize : {32, 64, 128, 256}) {
    SCOPED_TRACE(nSize);
    const QImage expected = Scaled(icon, nSize);
    if (bWrite) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(PngPath(nSize)).path()));
      ASSERT_TRUE(expected.save(PngPath(nSize), "PNG"));
    }
    const QImage png(PngPath(nSize));
    ASSERT_FALSE(png.isNull()) << PngPath(nSize).toStdString() << " is missing";
    EXPECT_TRUE(png.convertToFormat(QImage::Format_ARGB32) == expected)
        << PngPath(nSize).toStdString() << " differs from res/icons/mainframe.xpm; VEMO_WRITE_ICONS=1 "
        << "build/tests/icon_png_test makes it afresh";
  }
}

}  // namespace
