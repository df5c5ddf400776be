#pragma once

// A screen reader in a process of its own, asking the program questions at
// random while the soak drives it, and pressing its buttons when the soak
// says so, each press a step of the model's.

#include <memory>
#include <optional>
#include <string>

namespace quirandel_soak {

enum class ReaderForm { Main, About };

class ReaderProcess {
public:
  // Starts one that asks `questions` questions of this process's windows,
  // or gives nullptr where this system has none.
  static std::unique_ptr<ReaderProcess> Start(unsigned long seed, long questions);
  virtual ~ReaderProcess() = default;  // ends it

  // Has it use the default action of the control at `index` of the form's
  // table: "taken", "refused", or what else it answered.
  virtual std::string Press(ReaderForm form, int index) = 0;
  // Its account, "asked ...", once it has asked every question.
  virtual std::optional<std::string> Account() = 0;
  // Whether it is still there to ask and to press.
  virtual bool Running() = 0;
  // Ends it and gives what else it wrote (the questions it found late).
  virtual std::string Finish() = 0;
};

}  // namespace quirandel_soak
