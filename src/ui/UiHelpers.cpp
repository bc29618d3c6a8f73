/*
 * Answers the views by converting between Qt's types and plain C++ ones, taking the chart, sheet
 * and scroller rules from the app kit. Symbol and route names are looked up afresh on each call,
 * and one that is not found gives an empty or false answer. Clipboard and browser calls go to the
 * desktop through Qt. The one answer kept between calls is whether a file dialog can open.
 */
#include "ui/UiHelpers.h"

#include "app/kit/LineChartGeometry.h"
#include "app/kit/SheetKitRules.h"
#include "app/workspace/WorkspaceRecords.h"
#include "app/kit/ScrollThumb.h"
#include "ui/SymbolTable.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QDir>
#include <QKeySequence>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QGuiApplication>
#include <QtQml/qqml.h>
#include <QtQml/qqmlinfo.h>

namespace brisel::ui {

namespace {

std::optional<app::Route> route(const QString& name) { return app::routeFromRawValue(name.toStdString()); }

QString text(std::string_view view) {
  return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace

QString UiHelpers::glyph(const QString& symbol) const {
  const auto entry = glyphFor(symbol.toStdString());
  if (!entry) {
    qmlWarning(this) << "No glyph for the symbol \"" << symbol << "\"";
    return QString();
  }
  return text(entry->glyph);
}

QString UiHelpers::escaped(const QString& text) const {
  // Escaping comes first: done after the line breaks were put in, it would turn the break tags
  // themselves into visible text.
  return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

void UiHelpers::copyText(const QString& text) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

bool UiHelpers::openInBrowser(const QString& url) const {
  const QUrl address(url, QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  // An address needs a web scheme and a host to reach the desktop, so a file path or a mail
  // address returns false before openUrl is called.
  if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
      address.host().isEmpty())
    return false;
  return QDesktopServices::openUrl(address);
}

QString UiHelpers::pasteText() const { return QGuiApplication::clipboard()->text(); }

bool UiHelpers::hasGlyph(const QString& symbol) const {
  return !symbol.isEmpty() && glyphFor(symbol.toStdString()).has_value();
}

QVariant UiHelpers::clipboardText() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The invalid variant reaches QML as undefined, which lets a view tell a clipboard without text
  // from one whose text is empty; pasteText gives an empty string for both.
  if (!data || !data->hasText()) return {};
  return data->text();
}

bool UiHelpers::filled(const QString& symbol) const {
  const auto entry = glyphFor(symbol.toStdString());
  // Unlike glyph(), an unknown symbol gives no warning here, just false.
  return entry && entry->filled;
}

QVariantList UiHelpers::chartPoints(const QVariantList& values, double width, double height) const {
  std::vector<double> series;
  series.reserve(static_cast<std::size_t>(values.size()));
  // A value that is not a number becomes 0 and still takes its place in the series.
  for (const auto& value : values) series.push_back(value.toDouble());
  QVariantList out;
  for (const auto& point : app::lineChartPoints(series, width, height))
    out.push_back(QPointF(point.x, point.y));
  return out;
}

QVariantList UiHelpers::chartArea(const QVariantList& values, double width, double height) const {
  QVariantList points = chartPoints(values, width, height);
  if (points.isEmpty()) return points;
  // The order matters: the first foot is prepended before the last line copies the front, so the
  // outline ends where it began. With height 20, the points (0,5) and (10,2) become (0,20), (0,5),
  // (10,2), (10,20), (0,20).
  points.prepend(QPointF(points.front().toPointF().x(), height));
  points.append(QPointF(points.back().toPointF().x(), height));
  points.append(points.front());
  return points;
}

QVariantMap UiHelpers::scrollThumb(double offset, double content, double view) const {
  const auto thumb = app::scrollThumb(offset, content, view);
  return {{"top", thumb.top}, {"length", thumb.length}, {"scrollable", app::scrollable(content, view)}};
}

QString UiHelpers::routeTitle(const QString& name) const {
  const auto found = route(name);
  return found ? text(core::title(*found)) : QString();
}

QString UiHelpers::routeSymbol(const QString& name) const {
  const auto found = route(name);
  return found ? text(core::symbol(*found)) : QString();
}

QStringList UiHelpers::goRoutes() const {
  // Nine at most: each takes one digit as its shortcut.
  return {"home", "projects", "automations", "trade", "earn", "payments", "explore", "calendar", "wallets"};
}

bool UiHelpers::keepsFocus(const QString& name) const {
  const auto found = route(name);
  return found &&
         (*found == app::Route::home || *found == app::Route::projects || *found == app::Route::automations);
}

double UiHelpers::sheetBodyHeight(double contentHeight) const {
  return app::SheetKitRules::bodyHeight(contentHeight);
}

bool UiHelpers::sheetFits(double contentHeight) const {
  return app::SheetKitRules::fitsScreen(contentHeight);
}

bool UiHelpers::tokenBadge(const QString& symbol, const QString& chainId, const QString& chainLogo) const {
  return app::SheetKitRules::showsNetworkBadge(symbol.toStdString(), chainId.toStdString(),
                                               chainLogo.toStdString());
}

QString UiHelpers::shortcutText(const QVariant& shortcut) const {
  if (!shortcut.isValid() || shortcut.isNull()) return {};
  // Text is parsed as a key sequence; a value of another type is read as the number of a standard
  // key, which gives the platform's own binding.
  const QKeySequence sequence = shortcut.typeId() == QMetaType::QString
                                    ? QKeySequence(shortcut.toString())
                                    : QKeySequence(static_cast<QKeySequence::StandardKey>(shortcut.toInt()));
  return sequence.toString(QKeySequence::NativeText);
}

QUrl UiHelpers::homeFolder() const { return QUrl::fromLocalFile(QDir::homePath()); }

bool UiHelpers::canChooseFiles() const {
  // The probe runs once per object. Its answer is kept even when it is false, so a module
  // installed later goes unnoticed by this object.
  if (!checkedChooser_) {
    checkedChooser_ = true;
    // The desktop's chooser (through the portal) needs no module; where none runs, Qt draws its
    // own, whose folder list is a module of its own package. Loading the import answers both
    // cases well enough: the module is there on every machine set up for this program.
    QQmlEngine* engine = qmlEngine(this);
    if (!engine) return chooserWorks_ = false;
    QQmlComponent probe(engine);
    probe.setData("import Qt.labs.folderlistmodel\nimport QtQml\nQtObject {}\n", QUrl());
    chooserWorks_ = probe.isReady();
  }
  return chooserWorks_;
}

}  // namespace brisel::ui
