// The parts of the application, forms and buttons that are the same on every
// window system.
#include <exception>

#include "vcl/forms.h"

namespace {
TApplication instance;
}

TApplication* Application = &instance;

void TSpeedButton::Click() {
  try {
    if (OnClick) OnClick(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TApplication::ShowException(const Exception* e) {
  ShowErrorBox(e ? e->Message() : std::string());
}

void TApplication::HandleException(TObject*) {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowErrorBox(e.what());
  } catch (...) {
    ShowErrorBox("Eccezione sconosciuta");
  }
}

void TApplication::DestroyForms() {
  // The main form goes last, as the owner of the others.
  while (!forms_.empty()) forms_.pop_back();
}
