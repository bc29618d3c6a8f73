#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The few answers the views need from C++: the glyph of each symbol name, the points of a line
// chart, and the names and titles of the pages. QML binds to these and computes nothing itself.
class UiHelpers : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Ui)
  QML_SINGLETON

 public:
  explicit UiHelpers(QObject* parent = nullptr) : QObject(parent) {}

  // The ligature text of a symbol's glyph; a name without one is reported as a QML warning and draws
  // nothing, so a view that names a new symbol fails its test until the table has it.
  Q_INVOKABLE QString glyph(const QString& symbol) const;
  // Whether the table has a glyph for the symbol; for names that come from outside (a reply's
  // buttons), which are drawn only when it does.
  Q_INVOKABLE bool hasGlyph(const QString& symbol) const;
  // Plain text for styled text: escaped, line breaks as breaks.
  Q_INVOKABLE QString escaped(const QString& text) const;
  // Clears the system clipboard and puts `text` on it, whole, as plain text.
  Q_INVOKABLE void copyText(const QString& text) const;
  // Hands an http or https address to the desktop's default browser; false (and nothing opened)
  // for any other address.
  Q_INVOKABLE bool openInBrowser(const QString& url) const;
  // The clipboard's text, or undefined when it holds none.
  Q_INVOKABLE QVariant clipboardText() const;
  // The clipboard's plain text; empty when it holds none.
  Q_INVOKABLE QString pasteText() const;
  // Whether the symbol is drawn from the filled face.
  Q_INVOKABLE bool filled(const QString& symbol) const;
  // The points of a sparkline of `values` in a `width` by `height` chart.
  Q_INVOKABLE QVariantList chartPoints(const QVariantList& values, double width, double height) const;
  // The outline of the area under that line: down from the first point's foot, through the points,
  // and back down to the bottom edge; empty for no values.
  Q_INVOKABLE QVariantList chartArea(const QVariantList& values, double width, double height) const;
  // The thin scroller's thumb: {top, length, scrollable}.
  Q_INVOKABLE QVariantMap scrollThumb(double offset, double content, double view) const;
  // A page's title and symbol from its route name; empty for a name that is no page.
  Q_INVOKABLE QString routeTitle(const QString& route) const;
  Q_INVOKABLE QString routeSymbol(const QString& route) const;
  // The pages of the "Go" menu, in order (each gets the digit of its place).
  Q_INVOKABLE QStringList goRoutes() const;
  // Pages that hold the chat composer and so keep the keyboard focus when shown.
  Q_INVOKABLE bool keepsFocus(const QString& route) const;
  // The sheet kit: the frame's body height for a content height, whether it fits without
  // scrolling, and whether a token logo shows its network's badge (chainId empty: no network).
  Q_INVOKABLE double sheetBodyHeight(double contentHeight) const;
  Q_INVOKABLE bool sheetFits(double contentHeight) const;
  Q_INVOKABLE bool tokenBadge(const QString& symbol, const QString& chainId, const QString& chainLogo) const;

  // A shortcut as a menu shows it ("Ctrl+N"), from a key sequence's text or a standard key; empty for
  // none.
  Q_INVOKABLE QString shortcutText(const QVariant& shortcut) const;
  // The folder a file dialog opens in: the user's home.
  Q_INVOKABLE QUrl homeFolder() const;
  // Whether the window's file dialog can open: the desktop's own chooser, or Qt's drawn one, which
  // needs the folder-list module. Qt dereferences a dialog that failed to load, so the views ask
  // first and say why instead.
  Q_INVOKABLE bool canChooseFiles() const;

 private:
  mutable bool checkedChooser_ = false;
  mutable bool chooserWorks_ = false;
};

}  // namespace brisel::ui
