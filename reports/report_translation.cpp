/*
 * Numbers a report's translatable texts for the translator. The constructor sorts each band's text
 * controls into title copies and numbered texts, and lists each drawing's words after them. The
 * accessors map control 0 to the title, 1 up to the number of texts to a text, and the numbers
 * after those to a word. translateReport builds this view before a run and passes it to the
 * services' translation, or to the default one.
 */
#include "reports/report_translation.h"

#include "platform/framework/session.h"
#include "platform/reporting/report.h"
#include "ui/control_types.h"

namespace ptl {

namespace {

using reporting::Band;
using reporting::Control;

} // namespace

// A word is kept as its control's address and its index among that control's words, so the
// report's controls must stay in place while this object is used.
ReportControls::ReportControls(reporting::Report& report) : m_report(report) {
  for (const auto& band : report.bands()) {
    for (std::size_t i = 0; i < band->controls().size(); ++i) {
      Control& c = band->control(i);
      if (c.kind() == Control::Kind::Drawing && c.words())
        for (std::size_t w = 0; w < c.words()->size(); ++w)
          m_words.emplace_back(&c, w);
      if (c.kind() != Control::Kind::Text)
        continue;
      // The page header prints the title as a text of its own: it is the report's title, control
      // 0, not a second text to translate.
      if (band->kind() == Band::Kind::PageHeader && c.text() == report.title())
        m_titles.push_back(&c);
      else
        m_texts.push_back(&c);
    }
  }
}

// Words are numbered right after the texts: with 3 texts and 2 words, control 4 is m_words[0], 5
// is m_words[1], and 1 to 3 give null.
const std::pair<const reporting::Control*, std::size_t>*
ReportControls::wordOf(LONG control) const {
  const auto texts = static_cast<LONG>(m_texts.size());
  return control > texts && control <= lastControl()
             ? &m_words[static_cast<std::size_t>(control - texts - 1)]
             : nullptr;
}

std::string ReportControls::name(LONG control) const {
  if (control == 0)
    return m_report.procedureName();
  if (control < 1 || control > lastControl())
    return {};
  if (const auto* word = wordOf(control))
    return word->first->band().name() + " drawing";
  return m_texts[static_cast<std::size_t>(control - 1)]->band().name();
}

// A number below 0 or past lastControl gives type 0.
LONG ReportControls::type(LONG control) const {
  if (control == 0)
    return ControlType::Window;
  return control >= 1 && control <= lastControl() ? ControlType::String : 0;
}

std::string ReportControls::text(LONG control) const {
  if (control == 0)
    return m_report.title();
  if (control < 1 || control > lastControl())
    return {};
  if (const auto* word = wordOf(control))
    return (*word->first->words())[word->second];
  return m_texts[static_cast<std::size_t>(control - 1)]->text();
}

void ReportControls::setText(LONG control, const std::string& text) {
  // The title lives in the report and in each page-header text that prints it, so all of them are
  // set together.
  if (control == 0) {
    m_report.setTitle(text);
    for (Control* c : m_titles)
      c->setText(text);
    return;
  }
  if (control < 1 || control > lastControl())
    return;
  if (const auto* word = wordOf(control))
    (*word->first->words())[word->second] = text;
  else
    m_texts[static_cast<std::size_t>(control - 1)]->setText(text);
}

// The translator is given the full range 0 to lastControl.
void translateReportControls(ReportControls& controls, const std::string& structure,
                             const std::string& procedure, const std::string& application) {
  PROTAALCLASS().VERTAALSTRUKTUUR(controls, structure, procedure, application,
                                  controls.lastControl(), 0);
}

// A translation kept among the session's services replaces the default; when none is set,
// translateReportControls is used.
void translateReport(const Session& session, reporting::Report& report) {
  ReportControls controls(report);
  const ReportTranslationHook hook = session.service<ReportTranslationHook>();
  const ReportTranslation& translate =
      hook.translate ? hook.translate : ReportTranslation(translateReportControls);
  translate(controls, kReportStructure, report.procedureName(), kReportsApplication);
}

} // namespace ptl
