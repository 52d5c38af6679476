/*
 * Builds and runs the modal "Enter cost" window for one animal. askCost constructs a
 * CostPromptWindow from the prompt's procedure name and look, calls run(), and returns whatever
 * amount the window kept. init lays out the animal's code, the cost entry, and OK and Cancel
 * buttons. accept parses the entry, refuses a zero cost, and stores the amount with two decimals.
 * reject resets the amount to a default Number, so a cancelled prompt returns that empty value.
 */
#include "transactions/posting/cost_prompt_window.h"

#include "platform/base/picture.h"
#include "platform/windows/form_rows.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/shown_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <cstdint>
#include <optional>
#include <tuple>

namespace ptl {

namespace {

// The same picture formats the preset into the entry and parses the typed text back, so what is
// shown and what is read agree.
constexpr const char* kCostPicture = "@N15.2B";

class CostPromptWindow : public ProcedureWindow {
public:
  CostPromptWindow(Session& session, const CostPrompt& prompt, std::string animalCode,
                   const Number& preset)
      : ProcedureWindow(session, {prompt.procedure, "Enter cost", "Window", "PTL08", ""}),
        m_look(prompt.look), m_animal(std::move(animalCode)), m_preset(preset) {}

  Number amount() const { return m_amount; }

protected:
  bool init() override {
    auto* grid = new QGridLayout(this);
    QWidget* code = codeShown();
    m_cost = new QLineEdit(this);
    m_cost->setObjectName("?LOC:AMOUNT");
    if (m_look == CostPromptLook::CodeField)
      m_cost->setFixedWidth(120);
    markNumberEntry(session(), m_cost, kCostPicture);
    m_cost->setText(q(numberText(kCostPicture, m_preset, 2)));
    grid->addWidget(promptFor("Animal Code :", code), 0, 0);
    grid->addWidget(code, 0, 1);
    grid->addWidget(promptFor("Cost :", m_cost), 1, 0);
    grid->addWidget(m_cost, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    // Both buttons get the same setup. With autoDefault off, focusing Cancel never makes it the
    // default button, so OK stays the only default.
    for (auto [b, name, icon] : {std::tuple{ok, "?OK", QStyle::SP_DialogApplyButton},
                                 std::tuple{cancel, "?CANCEL", QStyle::SP_DialogCancelButton}}) {
      b->setObjectName(name);
      b->setAutoDefault(false);
      if (m_look == CostPromptLook::CodeLabel)
        b->setIcon(style()->standardIcon(icon));
      buttons->addWidget(b);
    }
    ok->setDefault(true); // Enter in the cost field presses OK
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    m_cost->setFocus();
    m_cost->selectAll();
    return true;
  }

  // Closes only on a cost that is not 0.
  void accept() override {
    // Text that does not parse under the picture gives no value, and the window stays open with
    // nothing stored.
    std::optional<std::int64_t> v = takeNumber(session(), m_cost, kCostPicture);
    if (!v)
      return;
    if (*v == 0) {
      refuseZero(session(), m_cost);
      return;
    }
    // The parsed integer becomes a Number with two decimal places. Only a non-zero amount reaches
    // finish, so a completed prompt never returns 0.
    m_amount = Number::scaled(*v, 2);
    finish(RequestCompleted);
  }
  void reject() override {
    m_amount = Number();
    finish(RequestCancelled);
  }

private:
  // The CodeLabel look shows at most the first six characters (substr keeps a shorter code whole).
  // The CodeField look shows the whole code in a read-only field with no focus, so the cursor
  // starts and stays in the cost.
  QWidget* codeShown() {
    if (m_look == CostPromptLook::CodeLabel) {
      auto* label = new QLabel(q(m_animal.substr(0, 6)), this);
      label->setObjectName("?LOC:ANIMALCODE");
      return label;
    }
    auto* field = new QLineEdit(q(m_animal), this);
    field->setObjectName("?LOC:ANIMALCODE");
    field->setFixedWidth(90);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
  }

  CostPromptLook m_look;
  std::string m_animal;
  Number m_preset;
  Number m_amount;
  QLineEdit* m_cost = nullptr;
};

} // namespace

// amount() is read after run() and holds what accept or reject last stored. A window closed
// through reject gives a default Number.
Number askCost(Session& session, const CostPrompt& prompt, const std::string& animalCode,
               const Number& preset) {
  CostPromptWindow window(session, prompt, animalCode, preset);
  window.run();
  return window.amount();
}

} // namespace ptl
