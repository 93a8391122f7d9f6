/*
 * Shows a page of bytes as two-digit hex in windows laid out like the main window, built in
 * different ways: a model with pre-laid-out texts, a scroll area copying pre-drawn cells, and a
 * stock item list. A further window only paints a ready image. The shared base places the bar and
 * the two edits; a derived Fill replaces the list's contents, sets the bar to 100 and writes the
 * readout. ShowsPage then checks that state, so it must get the same bytes and address as the Fill
 * before it.
 */
#include "page_references.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kRows = 16;     // items in a column
constexpr int kExcerpt = 40;  // bytes in the excerpt
// Pixels left of the digits, shared by the delegate and the pre-drawn cells so that both put them
// in the same place.
constexpr int kTextIndent = 2;

}  // namespace

// Runs events until the platform has the window on screen, for at most 5 seconds. The handle is
// null until the native window is created, so both the loop and the result test it before asking
// for exposure; a timeout gives false.
bool WaitExposed(QWidget* pWidget) {
  QElapsedTimer waited;
  waited.start();
  while ((pWidget->windowHandle() == nullptr || !pWidget->windowHandle()->isExposed()) &&
         waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Work left queued by showing the window is done here, before the caller goes on.
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  return pWidget->windowHandle() != nullptr && pWidget->windowHandle()->isExposed();
}

namespace {

QString HexItem(std::uint8_t byte) {
  // Two lower-case digits, zero-padded: 10 gives "0a" and 255 gives "ff".
  return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
}

// The list's frame as the main window draws it: one plain line.
void FrameAsTheMainWindow(QFrame* pFrame) {
  pFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
  pFrame->setLineWidth(1);
}

}  // namespace

PageReference::PageReference(const PageWindowShape& shape, const QString& strTitle, QPoint origin)
    : m_shape(shape) {
  m_window.setWindowTitle(strTitle);
  m_window.setFont(shape.font);
  m_window.resize(shape.size);
  m_window.move(origin);
  // m_window owns these children. They, and the list a derived constructor adds, exist before
  // Show, so they appear with the window; a child added to a visible window would stay hidden
  // until shown itself.
  m_pBar = new QProgressBar(&m_window);
  m_pBar->setGeometry(shape.bar);
  m_pBar->setRange(0, 100);
  m_pBar->setTextVisible(false);
  m_pAddress = new QLineEdit(&m_window);
  m_pAddress->setGeometry(shape.address);
  m_pChars = new QLineEdit(&m_window);
  m_pChars->setGeometry(shape.chars);
}

bool PageReference::Show() {
  m_window.show();
  return WaitExposed(&m_window);
}

void PageReference::Rewind() {
  // Makes the next Fill move the bar again, and keeps ShowsReadout false until it has.
  m_pBar->setValue(0);
}

void PageReference::ShowReadout(const std::vector<std::uint8_t>& bytes, long long nPageStart) {
  m_pAddress->setText(QString::number(nPageStart, 16));
  QByteArray excerpt(reinterpret_cast<const char*>(bytes.data()),
                     std::min<qsizetype>(kExcerpt, static_cast<qsizetype>(bytes.size())));
  excerpt.replace('\0', ' ');
  // Read as Shift-JIS, as the main window reads it, so both draw the same kind of characters (the
  // toolkit's decoder differs from the main window's only in a few bytes that make no character).
  m_pChars->setText(QStringLiteral("  ") + m_decoder.decode(excerpt));
}

bool PageReference::ShowsReadout(long long nPageStart) const {
  // The chars box always starts with two spaces, so only a longer text proves that some bytes were
  // decoded.
  return m_pBar->value() == 100 && m_pAddress->text() == QString::number(nPageStart, 16) &&
         m_pChars->text().size() > 2;
}

// ---- the model and view ----

void ByteModel::SetBytes(const std::vector<std::uint8_t>& bytes) {
  // A reset makes attached views drop their current item, which is why Fill sets it again
  // afterwards.
  beginResetModel();
  m_bytes = bytes;
  endResetModel();
}

int ByteModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_bytes.size());
}

QVariant ByteModel::data(const QModelIndex& index, int role) const {
  // The delegate paints from Byte() and never asks for this text; ShowsPage does.
  if (role != Qt::DisplayRole || !index.isValid()) {
    return {};
  }
  return HexItem(Byte(index.row()));
}

HexDelegate::HexDelegate(const ByteModel& model, const QFont& font, QSize grid, QObject* pParent)
    : QStyledItemDelegate(pParent), m_model(model), m_grid(grid) {
  // Lays out the 256 possible texts once, so painting an item only looks one up. The painter must
  // use this same font, or the static text is laid out again.
  const QFontMetricsF metrics(font);
  m_cyText = metrics.ascent() + metrics.descent();
  for (int i = 0; i < 256; ++i) {
    QStaticText& text = m_texts[static_cast<std::size_t>(i)];
    text.setText(HexItem(static_cast<std::uint8_t>(i)));
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), font);
  }
}

void HexDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
  const bool bSelected = (option.state & QStyle::State_Selected) != 0;
  if (bSelected) {
    pPainter->fillRect(option.rect, option.palette.highlight());
  }
  pPainter->setPen(option.palette.color(bSelected ? QPalette::HighlightedText : QPalette::Text));
  // A static text is placed by its top left corner, not its baseline. With a row of 15 and a text
  // height of 13, it starts 1 pixel down.
  pPainter->drawStaticText(
      QPointF(option.rect.left() + kTextIndent, option.rect.top() + (option.rect.height() - m_cyText) / 2),
      m_texts[m_model.Byte(index.row())]);
}

QSize HexDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const {
  return m_grid;
}

namespace {

// A list of the main window's shape: columns top to bottom, wrapping, items of one size on its grid,
// unelided (two digits fill most of a 20-pixel column: the default would show "…" for most items).
void SetUpColumns(QListView* pView, const PageWindowShape& shape) {
  pView->setFont(shape.listFont);
  pView->setGeometry(shape.list);
  FrameAsTheMainWindow(pView);
  pView->setViewMode(QListView::ListMode);
  pView->setFlow(QListView::TopToBottom);
  pView->setWrapping(true);
  pView->setResizeMode(QListView::Adjust);
  pView->setMovement(QListView::Static);
  pView->setUniformItemSizes(true);
  pView->setSelectionMode(QAbstractItemView::SingleSelection);
  pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows per column are not set: they follow from the viewport height divided by this grid height.
  // The horizontal bar, always on, keeps that height the same however many columns there are.
  pView->setGridSize(QSize(shape.cxColumn, QFontMetrics(shape.listFont).height()));
  pView->setTextElideMode(Qt::ElideNone);
  pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace

ModelViewReference::ModelViewReference(const PageWindowShape& shape, QPoint origin)
    : PageReference(shape, QStringLiteral("model and view reference"), origin) {
  m_pView = new QListView(&m_window);
  SetUpColumns(m_pView, shape);
  // Comes after SetUpColumns, which sets the grid size read here. It has no parent because the
  // unique_ptr owns it, and the view does not take ownership.
  m_pDelegate = std::make_unique<HexDelegate>(m_model, shape.listFont, m_pView->gridSize(), nullptr);
  m_pView->setModel(&m_model);
  m_pView->setItemDelegate(m_pDelegate.get());
}

void ModelViewReference::Fill(const std::vector<std::uint8_t>& bytes, long long nPageStart) {
  m_model.SetBytes(bytes);
  m_pBar->setValue(100);
  m_pView->setCurrentIndex(m_model.index(0));
  ShowReadout(bytes, nPageStart);
  m_pView->setFocus();
}

bool ModelViewReference::ShowsPage(const std::vector<std::uint8_t>& bytes, long long nPageStart) const {
  // Needs a page of at least two bytes, as the second item's text is compared.
  return m_model.rowCount() == static_cast<int>(bytes.size()) && m_pView->currentIndex().row() == 0 &&
         m_model.index(1).data().toString() == HexItem(bytes[1]) && ShowsReadout(nPageStart);
}

// ---- the cells ----

CellsView::CellsView(const QFont& font, int cxColumn, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_cxColumn(cxColumn) {
  setFont(font);
  m_cyRow = QFontMetrics(font).height();
  FrameAsTheMainWindow(this);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Qt no longer clears the viewport before a paint, so paintEvent must cover the whole area
  // itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  // Must follow the font and row height, from which the cells are sized and drawn.
  Prepare();
}

void CellsView::Prepare() {
  const qreal dpr = devicePixelRatioF();
  // One cell per byte value across, in two rows: plain above, highlighted below. At 20-pixel
  // columns, byte 0x1f starts at x = 31 * 20 = 620, before scaling by the device pixel ratio.
  m_cells = QPixmap(QSize(256 * m_cxColumn, 2 * m_cyRow) * dpr);
  m_cells.setDevicePixelRatio(dpr);
  m_cells.fill(palette().color(QPalette::Base));
  QPainter painter(&m_cells);
  painter.fillRect(0, m_cyRow, 256 * m_cxColumn, m_cyRow, palette().highlight());
  painter.setFont(font());
  const QFontMetricsF metrics(font());
  const qreal cyText = metrics.ascent() + metrics.descent();
  for (int nRow = 0; nRow < 2; ++nRow) {
    painter.setPen(palette().color(nRow == 0 ? QPalette::Text : QPalette::HighlightedText));
    for (int i = 0; i < 256; ++i) {
      QStaticText text(HexItem(static_cast<std::uint8_t>(i)));
      text.setTextFormat(Qt::PlainText);
      painter.drawStaticText(QPointF(i * m_cxColumn + kTextIndent, nRow * m_cyRow + (m_cyRow - cyText) / 2),
                             text);
    }
  }
}

void CellsView::SetBytes(const std::vector<std::uint8_t>& bytes) {
  m_bytes = bytes;
  // -1 matches no cell, so an empty page has no selection.
  m_nSelected = m_bytes.empty() ? -1 : 0;
  UpdateRange();
  horizontalScrollBar()->setValue(0);
  // Needed even though the bar was just set: a bar already at 0 signals no change, and the new
  // bytes would not be drawn.
  viewport()->update();
}

void CellsView::UpdateRange() {
  // The bar counts columns, not pixels. 5000 bytes make 313 columns; with 20 visible, the range is
  // 0 to 293. At least one column counts as visible, so a very narrow viewport still gets a valid
  // page step.
  const int nColumns = (Count() + kRows - 1) / kRows;
  const int nVisible = std::max(1, viewport()->width() / m_cxColumn);
  horizontalScrollBar()->setRange(0, std::max(0, nColumns - nVisible));
  horizontalScrollBar()->setPageStep(nVisible);
}

void CellsView::resizeEvent(QResizeEvent* pEvent) {
  QAbstractScrollArea::resizeEvent(pEvent);
  UpdateRange();
}

void CellsView::paintEvent(QPaintEvent* pEvent) {
  QPainter painter(viewport());
  const QRect area = pEvent->rect();
  const int nFirstColumn = horizontalScrollBar()->value();
  // One extra column covers the one cut off at the right edge.
  const int nColumns = viewport()->width() / m_cxColumn + 1;
  painter.fillRect(area, palette().base());
  for (int nColumn = area.left() / m_cxColumn; nColumn < nColumns; ++nColumn) {
    const int x = nColumn * m_cxColumn;
    if (x > area.right()) {
      break;
    }
    for (int nRow = 0; nRow < kRows; ++nRow) {
      // Bytes run down each column, then on to the next: scrolled by 3, column 2, row 5 is byte (3
      // + 2) * 16 + 5 = 85. The first index past the end therefore ends the whole paint.
      const int k = (nFirstColumn + nColumn) * kRows + nRow;
      if (k >= Count()) {
        return;
      }
      const int nLook = k == m_nSelected ? 1 : 0;
      // The target is in logical pixels but the source rectangle is in the pixmap's own, hence the
      // ratio: byte 0x1f at 20-pixel columns and ratio 2 is read from x = 1240.
      painter.drawPixmap(
          QPoint(x, nRow * m_cyRow), m_cells,
          QRectF(m_bytes[static_cast<std::size_t>(k)] * m_cxColumn * m_cells.devicePixelRatio(),
                 nLook * m_cyRow * m_cells.devicePixelRatio(), m_cxColumn * m_cells.devicePixelRatio(),
                 m_cyRow * m_cells.devicePixelRatio()));
    }
  }
}

CellsReference::CellsReference(const PageWindowShape& shape, QPoint origin)
    : PageReference(shape, QStringLiteral("cells reference"), origin) {
  m_pView = new CellsView(shape.listFont, shape.cxColumn, &m_window);
  m_pView->setGeometry(shape.list);
}

void CellsReference::Fill(const std::vector<std::uint8_t>& bytes, long long nPageStart) {
  m_pView->SetBytes(bytes);
  m_pBar->setValue(100);
  ShowReadout(bytes, nPageStart);
  m_pView->setFocus();
}

bool CellsReference::ShowsPage(const std::vector<std::uint8_t>& bytes, long long nPageStart) const {
  return m_pView->Count() == static_cast<int>(bytes.size()) && m_pView->Selected() == 0 &&
         ShowsReadout(nPageStart);
}

// ---- the repaint floor ----

ImageWindow::ImageWindow() {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

void ImageWindow::paintEvent(QPaintEvent* /*pEvent*/) {
  // Counts paints, not calls to Push: updates requested before the event loop runs are merged into
  // one.
  ++m_nPushes;
  QPainter painter(this);
  painter.drawImage(0, 0, m_image);
}

ImageReference::ImageReference(QImage image, QPoint origin) {
  m_window.setWindowTitle(QStringLiteral("repaint floor"));
  // Reads the size before the image is moved from below.
  m_window.resize(image.deviceIndependentSize().toSize());
  m_window.move(origin);
  m_window.SetImage(std::move(image));
}

bool ImageReference::Show() {
  m_window.show();
  return WaitExposed(&m_window);
}

void ImageReference::Push() {
  // Only schedules the paint; the caller must let events run for it to happen.
  m_window.update();
}

// ---- the item widgets ----

ItemWidgetReference::ItemWidgetReference(const PageWindowShape& shape, QPoint origin)
    : PageReference(shape, QStringLiteral("item widget reference"), origin) {
  m_pList = new QListWidget(&m_window);
  SetUpColumns(m_pList, shape);
}

void ItemWidgetReference::Fill(const std::vector<std::uint8_t>& bytes, long long nPageStart) {
  QStringList items;
  items.reserve(static_cast<qsizetype>(bytes.size()));
  for (const std::uint8_t byte : bytes) {
    items << HexItem(byte);
  }
  // Deletes the old items, and the current row with them; addItems then allocates one item per
  // byte, so the row is set only after that.
  m_pList->clear();
  m_pList->addItems(items);
  m_pBar->setValue(100);
  m_pList->setCurrentRow(0);
  ShowReadout(bytes, nPageStart);
  m_pList->setFocus();
}

bool ItemWidgetReference::ShowsPage(const std::vector<std::uint8_t>& bytes, long long nPageStart) const {
  return m_pList->count() == static_cast<int>(bytes.size()) && m_pList->currentRow() == 0 &&
         m_pList->item(1)->text() == HexItem(bytes[1]) && ShowsReadout(nPageStart);
}
