#include "platform/windows/dialog_translator.h"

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

QString key(const QString& context, const QString& english) {
  return context + QLatin1Char('\n') + english;
}

QString unescaped(QString text) {
  return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

} // namespace

QHash<QString, QString> DialogTranslator::parse(const QString& source) {
  QHash<QString, QString> out;
  QString context;
  for (const QString& raw : source.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      context = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype bar = line.indexOf(QLatin1String(" | "));
    if (bar < 0 || context.isEmpty())
      continue;
    out.insert(key(context, unescaped(line.left(bar))), unescaped(line.mid(bar + 3)));
  }
  return out;
}

DialogTranslator::DialogTranslator(std::function<int()> language, QObject* parent)
    : QTranslator(parent), m_language(std::move(language)) {
  initDialogTexts();
  QFile file(QStringLiteral(":/ptl/qt_dialogs.txt"));
  if (file.open(QIODevice::ReadOnly))
    m_afrikaans = parse(QString::fromUtf8(file.readAll()));
}

QString DialogTranslator::afrikaans(const QString& context, const QString& english) const {
  auto it = m_afrikaans.constFind(key(context, english));
  return it == m_afrikaans.constEnd() ? QString() : *it;
}

QString DialogTranslator::translate(const char* context, const char* sourceText, const char*,
                                    int) const {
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
