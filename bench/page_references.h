#pragma once

// The references the page load is timed against, each in a window of the main window's size beside
// it on the screen, with its list, bar and two readout boxes where the main window has its own and in
// the same fonts. Each fill shows what a page load shows: the page's items with the first one
// selected, the bar at 100 and the first byte's address and excerpt.
//
//   ModelViewReference  what a competent Qt programmer writes: a QListView over a model of the bytes,
//                       items of one size on the main window's grid, a delegate drawing one prepared
//                       QStaticText per byte value
//   CellsReference      the least a widget can do: one scroll area that draws only the visible cells,
//                       each copied from a prepared picture of the 256 values
//   ImageReference      the repaint floor: a bare window of the main window's size that pushes one
//                       prepared image of it
//   ItemWidgetReference a QListWidget filled with one addItems of 5000 item objects, drawn by the
//                       default delegate (kept to compare with earlier runs)

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QStaticText>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Waits (bounded) until a window is on the screen, so paints go to a real surface.
bool WaitExposed(QWidget* pWidget);

// Where the main window has its controls, and their fonts.
struct PageWindowShape {
  QSize size;
  QFont font;
  QFont listFont;
  QRect list;
  QRect bar;
  QRect address;
  QRect chars;
  int cxColumn = 20;
};

// A reference: a window that fills itself with a page and draws it.
class PageReference {
public:
  PageReference(const PageWindowShape& shape, const QString& strTitle, QPoint origin);
  PageReference(const PageReference&) = delete;
  PageReference& operator=(const PageReference&) = delete;
  virtual ~PageReference() = default;

  // Shows the window and waits (bounded) until it is on the screen.
  bool Show();
  // Everything a page load changes, set for the page of these bytes starting at nPageStart.
  virtual void Fill(const std::vector<std::uint8_t>& bytes, long long nPageStart) = 0;
  // Puts the bar back to 0, untimed, so that the next fill moves it as a page load does.
  virtual void Rewind();
  // True when the window holds the page of these bytes at nPageStart with its first item selected.
  [[nodiscard]] virtual bool ShowsPage(const std::vector<std::uint8_t>& bytes,
                                       long long nPageStart) const = 0;
  // The widgets whose paints are counted.
  [[nodiscard]] virtual QWidget* List() const = 0;
  [[nodiscard]] QProgressBar* Bar() const { return m_pBar; }
  [[nodiscard]] QLineEdit* Address() const { return m_pAddress; }
  [[nodiscard]] QLineEdit* Chars() const { return m_pChars; }

protected:
  // The address and excerpt of the page's first byte, as the main window's boxes show them.
  void ShowReadout(const std::vector<std::uint8_t>& bytes, long long nPageStart);
  [[nodiscard]] bool ShowsReadout(long long nPageStart) const;

  QWidget m_window;
  QProgressBar* m_pBar = nullptr;
  QLineEdit* m_pAddress = nullptr;
  QLineEdit* m_pChars = nullptr;
  QStringDecoder m_decoder{"Shift_JIS"};
  const PageWindowShape m_shape;
};

class ByteModel final : public QAbstractListModel {
public:
  void SetBytes(const std::vector<std::uint8_t>& bytes);
  [[nodiscard]] std::uint8_t Byte(int nRow) const { return m_bytes[static_cast<std::size_t>(nRow)]; }
  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
  std::vector<std::uint8_t> m_bytes;
};

class HexDelegate final : public QStyledItemDelegate {
public:
  HexDelegate(const ByteModel& model, const QFont& font, QSize grid, QObject* pParent);
  void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  const ByteModel& m_model;
  QSize m_grid;
  qreal m_cyText;
  std::array<QStaticText, 256> m_texts;
};

class ModelViewReference final : public PageReference {
public:
  ModelViewReference(const PageWindowShape& shape, QPoint origin);
  void Fill(const std::vector<std::uint8_t>& bytes, long long nPageStart) override;
  [[nodiscard]] bool ShowsPage(const std::vector<std::uint8_t>& bytes, long long nPageStart) const override;
  [[nodiscard]] QWidget* List() const override { return m_pView; }

private:
  ByteModel m_model;
  QListView* m_pView;
  std::unique_ptr<HexDelegate> m_pDelegate;
};

// The cells of a page, column by column of sixteen, scrolled sideways by whole columns.
class CellsView final : public QAbstractScrollArea {
public:
  CellsView(const QFont& font, int cxColumn, QWidget* pParent);
  void SetBytes(const std::vector<std::uint8_t>& bytes);
  [[nodiscard]] int Count() const { return static_cast<int>(m_bytes.size()); }
  [[nodiscard]] int Selected() const { return m_nSelected; }

protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;

private:
  void UpdateRange();
  // Each value drawn once on the list's background and once on the highlight, side by side.
  void Prepare();

  std::vector<std::uint8_t> m_bytes;
  int m_nSelected = -1;
  int m_cxColumn;
  int m_cyRow;
  QPixmap m_cells;
};

class CellsReference final : public PageReference {
public:
  CellsReference(const PageWindowShape& shape, QPoint origin);
  void Fill(const std::vector<std::uint8_t>& bytes, long long nPageStart) override;
  [[nodiscard]] bool ShowsPage(const std::vector<std::uint8_t>& bytes, long long nPageStart) const override;
  [[nodiscard]] QWidget* List() const override { return m_pView->viewport(); }

private:
  CellsView* m_pView;
};

class ImageWindow final : public QWidget {
public:
  ImageWindow();
  void SetImage(QImage image) { m_image = std::move(image); }
  int m_nPushes = 0;

protected:
  void paintEvent(QPaintEvent* pEvent) override;

private:
  QImage m_image;
};

// Not a PageReference: it has no controls, only the window's picture.
class ImageReference {
public:
  ImageReference(QImage image, QPoint origin);
  bool Show();
  // Asks for the whole window to be drawn again from the image.
  void Push();
  [[nodiscard]] QWidget* Window() { return &m_window; }

private:
  ImageWindow m_window;
};

class ItemWidgetReference final : public PageReference {
public:
  ItemWidgetReference(const PageWindowShape& shape, QPoint origin);
  void Fill(const std::vector<std::uint8_t>& bytes, long long nPageStart) override;
  [[nodiscard]] bool ShowsPage(const std::vector<std::uint8_t>& bytes, long long nPageStart) const override;
  [[nodiscard]] QWidget* List() const override { return m_pList; }

private:
  QListWidget* m_pList;
};
