/*
 * Loads six font files from the application's resources into Qt's font database, building each
 * path from a bare file name.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QString>

namespace brisel::ui {

void registerFonts() {
  for (const char* name : {"Newsreader-Regular", "Newsreader-Medium", "NewsreaderDisplay-Light",
                           "NewsreaderDisplay-LightItalic", "BriselSymbols", "BriselSymbols-Fill"}) {
    QFontDatabase::addApplicationFont(QStringLiteral(":/brisel/fonts/%1.ttf").arg(QString::fromLatin1(name)));
  }
}

}  // namespace brisel::ui
