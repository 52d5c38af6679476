#pragma once
// A report's own texts go through the translator as a window's do. Before a report runs, its
// title and the fixed texts of its bands are put in the user's language - or, while the
// translator records, their design texts are recorded - as the structure "report" of the report's
// procedure in the reports library "PTL02".
//
// The translator sees the report as a window. Control 0 is the report, its text the title: what
// the preview is called, and what the page header prints at the top. 1 and up are the other fixed
// texts ("as at :", "Page", the column headings, "Totals" ...), band by band in the order the
// bands were made (the page header, the page footer, then the others), each band's in the order
// its texts were added. After them come the words the report's drawings print (a graph's legend,
// the names along its axis), drawing by drawing. Values, totals, page numbers, lines and boxes
// hold no words of the design and are not numbered.

#include "platform/base/types.h"
#include "ui/translator.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

namespace reporting {
class Control;
class Report;
} // namespace reporting

inline constexpr const char* kReportStructure = "report";
inline constexpr const char* kReportsApplication = "PTL02";

class Session;

class ReportControls : public WindowControls {
public:
  explicit ReportControls(reporting::Report& report);

  // The number of the last text (0 when the report has none but its title).
  LONG lastControl() const { return static_cast<LONG>(m_texts.size() + m_words.size()); }
  // What a reader of the language file is shown for a control: the procedure's name for the
  // report, the band a text prints in ("page header", "detail", "group 0 footer") for a text.
  std::string name(LONG control) const;

  LONG type(LONG control) const override;
  std::string text(LONG control) const override;
  void setText(LONG control, const std::string& text) override;
  // A report has no status-bar messages, tips or lists of columns.
  std::string message(LONG) const override { return {}; }
  void setMessage(LONG, const std::string&) override {}
  std::string tip(LONG) const override { return {}; }
  void setTip(LONG, const std::string&) override {}
  std::string format(LONG) const override { return {}; }
  void setFormat(LONG, const std::string&) override {}

private:
  // The drawing's word numbered `control`; null for a text.
  const std::pair<const reporting::Control*, std::size_t>* wordOf(LONG control) const;

  reporting::Report& m_report;
  std::vector<reporting::Control*> m_titles; // the page header's texts that print the title
  std::vector<reporting::Control*> m_texts;  // 1 and up
  // A drawing's word: its control and its place among the control's words. Numbered after the
  // texts.
  std::vector<std::pair<const reporting::Control*, std::size_t>> m_words;
};

// What translates a report's controls.
using ReportTranslation =
    std::function<void(ReportControls& controls, const std::string& structure,
                       const std::string& procedure, const std::string& application)>;
// Kept among the program's services: translateReportControls unless another is set. The walk over
// the windows sets its own, to see each report's texts as they are translated.
struct ReportTranslationHook {
  ReportTranslation translate;
};

// The translator's own: the controls translated, or recorded, in the current language.
void translateReportControls(ReportControls& controls, const std::string& structure,
                             const std::string& procedure, const std::string& application);

// Translates (or records) `report` as its procedure's structure "report" of "PTL02", through the
// translation of the session's services. On the thread that is about to run it; nothing may read
// it meanwhile.
void translateReport(const Session& session, reporting::Report& report);

} // namespace ptl
