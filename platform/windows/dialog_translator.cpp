/*
 * Answers Qt's translation requests from a table read once from a resource built into this
 * library, keyed by the asking Qt class and the English text. The constructor registers the
 * resource and parses the file into the table. translate asks the language function on every call,
 * so dialogs made after a change of language follow it. It returns a null text when nothing
 * matches, and Qt then keeps its English.
 */
#include "platform/windows/dialog_translator.h"

#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

// The texts are a resource of this library, which is linked statically.
static void initDialogTexts() {
  Q_INIT_RESOURCE(qt_dialogs);
}

namespace ptl {

namespace {

// The same key is built by parse when it fills the table and by afrikaans when it looks a text up.
QString key(const QString& context, const QString& english) {
  return context + QLatin1Char('\n') + english;
}

} // namespace

QHash<QString, QString> DialogTranslator::parse(const QString& source) {
  QHash<QString, QString> out;
  for (const EnglishAfrikaans& pair : parseEnglishAfrikaans(source.toStdString()))
    out.insert(key(QString::fromStdString(pair.section), QString::fromStdString(pair.english)),
               QString::fromStdString(pair.afrikaans));
  return out;
}

DialogTranslator::DialogTranslator(std::function<int()> language, QObject* parent)
    : QTranslator(parent), m_language(std::move(language)) {
  initDialogTexts();
  QFile file(QStringLiteral(":/ptl/qt_dialogs.txt"));
  // If the resource cannot be opened, the table stays empty and every request falls back to Qt's
  // English.
  if (file.open(QIODevice::ReadOnly))
    m_afrikaans = parse(QString::fromUtf8(file.readAll()));
}

QString DialogTranslator::afrikaans(const QString& context, const QString& english) const {
  auto it = m_afrikaans.constFind(key(context, english));
  return it == m_afrikaans.constEnd() ? QString() : *it;
}

QString DialogTranslator::translate(const char* context, const char* sourceText, const char*,
                                    int) const {
  // A lookup is made only while the language function reports 2.
  if (!context || !sourceText || !m_language || m_language() != 2)
    return {};
  return afrikaans(QString::fromUtf8(context), QString::fromUtf8(sourceText));
}

void installDialogTranslator() {
  static QPointer<DialogTranslator> installed;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || installed)
    return;
  installed = new DialogTranslator([] { return userLanguage(); }, app);
  QCoreApplication::installTranslator(installed);
}

} // namespace ptl
