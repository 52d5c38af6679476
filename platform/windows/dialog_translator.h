#pragma once
// Qt's own dialogs (file, print, printer properties, page set-up, font) and Qt's standard buttons
// in the user's language. Qt ships no Afrikaans, so the programs answer Qt's translation requests
// themselves, from the texts kept in lang/qt_dialogs.txt by the Qt class that asks.

#include <QHash>
#include <QString>
#include <QTranslator>

#include <functional>

namespace ptl {

class DialogTranslator : public QTranslator {
  Q_OBJECT
public:
  // `language` tells the language of the moment (2 Afrikaans); in English Qt keeps its own texts.
  explicit DialogTranslator(std::function<int()> language, QObject* parent = nullptr);

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

  // The Afrikaans of Qt's `english` asked for by `context`, or a null text.
  QString afrikaans(const QString& context, const QString& english) const;

  // The texts of the source file: "[context]" lines, then "English | Afrikaans" lines.
  static QHash<QString, QString> parse(const QString& source);

private:
  std::function<int()> m_language;
  QHash<QString, QString> m_afrikaans; // by context, "\n", English
};

// Installs the program's one dialog translator on the application (once), speaking the windows'
// language (userLanguage()) as it is whenever a dialog is made.
void installDialogTranslator();

} // namespace ptl
