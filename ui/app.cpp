/*
 * Creates the windows in order, Form1 first, and shows any Exception that start-up or running
 * throws.
 */
#include "ui/app.h"

#include "ui/main_window.h"
#include "ui/uAbout.h"

int RunQuirandel() {
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->Run();
  } catch (Exception& exception) {
    Application->ShowException(&exception);
  }
  return 0;
}
