#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vcl/description.h"
#include "vcl/object.h"

class TForm;
class TSpeedButton;

class TControl : public TObject {
public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const char* Name() const { return name_; }
  const TBounds& DesignBounds() const { return bounds_; }
  TForm& Owner() const { return owner_; }

protected:
  TControl(TForm& owner, const char* name, TBounds bounds)
      : owner_(owner), name_(name), bounds_(bounds) {}

private:
  TForm& owner_;
  const char* name_;
  TBounds bounds_;
};

// The window system's static text: sunken edge, left-aligned, word-wrapped,
// TABs advanced to the next tab stop.
class TStaticText final : public TControl {
public:
  struct Native;

  TStaticText(TForm& owner, const char* name, const TStaticTextSettings& settings);
  ~TStaticText() override;

  // text: Windows-1252 bytes.
  void SetCaption(std::string_view text);
  const std::string& Caption() const { return caption_; }

  // The button this pane's text labels and describes to a screen reader
  // (the stored description's `labels`), or nullptr.
  TSpeedButton* LabelFor() const { return labelFor_; }

  Native& native() const { return *native_; }

private:
  friend class TForm;  // binds LabelFor as it loads the stored description

  std::string caption_;
  TSpeedButton* labelFor_ = nullptr;
  std::unique_ptr<Native> native_;
};

// A raised push button with a glyph; a click is a left press released over it.
class TSpeedButton final : public TControl {
public:
  struct Native;

  TSpeedButton(TForm& owner, const char* name, const TSpeedButtonSettings& settings);
  ~TSpeedButton() override;

  TNotifyEvent OnClick;

  const char* Hint() const { return hint_; }
  const char* Caption() const { return caption_; }

  // What a click does: OnClick, with any exception it throws shown by the application.
  void Click();

  Native& native() const { return *native_; }

private:
  const char* hint_;
  const char* caption_;
  std::unique_ptr<Native> native_;
};
