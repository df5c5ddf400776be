#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/controls.h"
#include "vcl/description.h"
#include "vcl/exception.h"
#include "vcl/message_box.h"
#include "vcl/object.h"

class TForm : public TObject {
public:
  struct Native;

  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  ~TForm() override;

  // Shows the window, brings it to the front and activates it; modeless.
  void Show();
  void Hide();
  bool Visible() const;

  const TFormSettings& Settings() const { return settings_; }
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

  TNotifyEvent OnCreate;

  Native& native() const { return *native_; }

protected:
  explicit TForm(const TFormSettings& settings);

  // Creates the controls of the stored description in table order, binds them
  // to the form's fields, handlers and labels, and binds OnCreate.
  template <class F>
  void Load(const TStoredForm<F>& stored);

private:
  friend class TApplication;

  template <class C, class S>
  C* Add(const char* name, const S& settings) {
    auto control = std::make_unique<C>(*this, name, settings);
    C* created = control.get();
    controls_.push_back(std::move(control));
    return created;
  }

  // After the stored description is loaded: runs OnCreate.
  void DoCreate();

  TFormSettings settings_;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::unique_ptr<Native> native_;
};

template <class F>
void TForm::Load(const TStoredForm<F>& stored) {
  F& self = static_cast<F&>(*this);
  for (const TControlRow<F>& row : stored.controls) {
    if (row.button) {
      TSpeedButton* button = Add<TSpeedButton>(row.name, row.ButtonSettings());
      self.*row.button = button;
      if (row.onClick)
        button->OnClick = [&self, handler = row.onClick](TObject* sender) { (self.*handler)(sender); };
    } else {
      self.*row.text = Add<TStaticText>(row.name, row.TextSettings());
    }
  }
  // Once every control exists: a pane may label a button of a later row.
  for (const TControlRow<F>& row : stored.controls)
    if (row.text && row.labels) (self.*row.text)->labelFor_ = self.*row.labels;
  if (stored.onCreate)
    OnCreate = [&self, handler = stored.onCreate](TObject* sender) { (self.*handler)(sender); };
}

class TApplication : public TObject {
public:
  struct Native;

  TApplication();
  ~TApplication() override;

  void Initialize();

  // Creates a form; the first one created is the main form. Its OnCreate runs
  // once the form and all its controls exist, before it is ever shown.
  template <class F>
  void CreateForm(F*& reference) {
    auto form = std::make_unique<F>();
    reference = form.get();
    TForm& created = *form;
    forms_.push_back(std::move(form));
    created.DoCreate();
  }

  // Shows the main form and dispatches events until Terminate or until the
  // main form is closed.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Application-modal: every visible form is disabled while the box is open
  // and the form that was active is reactivated afterwards. Returns IDOK or
  // IDCANCEL; Escape and the box's close button mean IDCANCEL.
  int MessageBox(const char* text, const char* caption, unsigned flags);

  // Shows the exception's message in an error box titled with Title().
  void ShowException(const Exception* e);

  // The default handler for an exception escaping an event handler: shows it
  // and lets the program go on. Call from inside a catch block.
  void HandleException(TObject* sender);

  // Derived from the executable's file name.
  std::string Title() const;

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  const std::vector<std::unique_ptr<TForm>>& Forms() const { return forms_; }

  // Ends the application's life: every form is destroyed.
  void DestroyForms();

  Native& native() const { return *native_; }

private:
  void ShowErrorBox(const std::string& message);

  bool terminated_ = false;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::unique_ptr<Native> native_;
};

extern TApplication* Application;
