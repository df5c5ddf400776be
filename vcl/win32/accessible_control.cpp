#include "vcl/win32/accessible_control.h"

#include <oleacc.h>

#include <algorithm>
#include <map>
#include <vector>

namespace win32_backend {

namespace {

// The two system libraries, loaded when a reader first asks.
struct AccessibilityLibraries {
  decltype(&LresultFromObject) lresultFromObject = nullptr;
  decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
  decltype(&SysAllocString) sysAllocString = nullptr;

  static const AccessibilityLibraries& Get() {
    static const AccessibilityLibraries libraries = [] {
      AccessibilityLibraries l;
      HMODULE oleacc = LoadLibraryW(L"oleacc.dll"), oleaut = LoadLibraryW(L"oleaut32.dll");
      if (oleacc && oleaut) {
        l.lresultFromObject = reinterpret_cast<decltype(l.lresultFromObject)>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")));
        l.createStdAccessibleObject = reinterpret_cast<decltype(l.createStdAccessibleObject)>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "CreateStdAccessibleObject")));
        l.sysAllocString = reinterpret_cast<decltype(l.sysAllocString)>(
            reinterpret_cast<void*>(GetProcAddress(oleaut, "SysAllocString")));
      }
      return l;
    }();
    return libraries;
  }
};

// Dynamic Annotation's service, and the property that makes an object a live
// region (values of UI Automation's LiveSetting: 1 is polite).
constexpr GUID kAccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPolite = 1;

// COM, joined by the window thread at the first reader's question, in the
// multithreaded apartment: the objects handed to readers then live there,
// and COM's own threads serve their calls, never the window thread, which
// may not be answering; a question waits for it at most the bound (Ask).
struct Com {
  decltype(&CoCreateInstance) createInstance = nullptr;
  decltype(&CoLockObjectExternal) lockObjectExternal = nullptr;

  static const Com& Get() {
    static const Com com = [] {
      Com c;
      HMODULE ole = LoadLibraryW(L"ole32.dll");
      if (!ole) return c;
      auto initialize = reinterpret_cast<decltype(&CoInitializeEx)>(
          reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx")));
      c.createInstance = reinterpret_cast<decltype(&CoCreateInstance)>(
          reinterpret_cast<void*>(GetProcAddress(ole, "CoCreateInstance")));
      c.lockObjectExternal = reinterpret_cast<decltype(&CoLockObjectExternal)>(
          reinterpret_cast<void*>(GetProcAddress(ole, "CoLockObjectExternal")));
      if (initialize) initialize(nullptr, COINIT_MULTITHREADED);
      return c;
    }();
    return com;
  }
};

// Created at the first reader's question; nullptr where COM or the service
// is missing.
IAccPropServices* PropertyServices() {
  static IAccPropServices* const services = []() -> IAccPropServices* {
    auto create = Com::Get().createInstance;
    void* object = nullptr;
    if (!create || FAILED(create(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface, &object)))
      return nullptr;
    return static_cast<IAccPropServices*>(object);
  }();
  return services;
}

// What readers' calls have sent or posted and not yet seen answered: the
// questions (the AccessibleFacts to fill) and the presses (the window).
class InFlight {
public:
  void Add(const void* item) {
    AcquireSRWLockExclusive(&lock_);
    items_.push_back(item);
    ReleaseSRWLockExclusive(&lock_);
  }
  // Runs `fill` with the item still wanted, under the lock: a caller that
  // has stopped waiting takes its item back first, and is then never written to.
  template <class Fill>
  bool FillIfWanted(const void* item, Fill fill) {
    AcquireSRWLockExclusive(&lock_);
    bool wanted = std::find(items_.begin(), items_.end(), item) != items_.end();
    if (wanted) fill();
    ReleaseSRWLockExclusive(&lock_);
    return wanted;
  }
  bool Take(const void* item) {
    AcquireSRWLockExclusive(&lock_);
    auto at = std::find(items_.begin(), items_.end(), item);
    bool found = at != items_.end();
    if (found) items_.erase(at);
    ReleaseSRWLockExclusive(&lock_);
    return found;
  }

private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  std::vector<const void*> items_;
};

InFlight questions, presses;

// A reader's question, numbered, and the facts its answer writes.
struct Question {
  AccessibleFacts facts;
  WPARAM number;
};

// How long a reader's question waits for the window's thread.
constexpr UINT kQuestionBoundMs = 2000;

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// One control, with no children: every question about a child is refused.
class AccessibleControl final : public IAccessible {
public:
  // `parent`: the system's object for the window itself, or nullptr; held
  // from now on.
  AccessibleControl(HWND window, IAccessible* parent) : window_(window), parent_(parent) {}
  ~AccessibleControl() {
    if (parent_) parent_->Release();
  }
  AccessibleControl(const AccessibleControl&) = delete;
  AccessibleControl& operator=(const AccessibleControl&) = delete;

  IAccessible* Parent() const { return parent_; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: readers use the IAccessible methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  // Up from a control: its window's object, as the system gives for any
  // child window, whose parent is the form. Made with this object, not asked
  // of the window's thread, which may not be answering.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!IsWindow(window_)) return CO_E_OBJNOTCONNECTED;
    if (!parent_) return S_FALSE;
    parent_->AddRef();
    *parent = parent_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    if (child) *child = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [](const AccessibleFacts& facts) { return facts.name; });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return None(child, value); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return Text(child, text, [](const AccessibleFacts& facts) { return facts.description; });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    AccessibleFacts facts;
    if (!Ask(facts)) return CO_E_OBJNOTCONNECTED;
    role->vt = VT_I4;
    role->lVal = facts.role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    if (!IsWindow(window_)) return CO_E_OBJNOTCONNECTED;
    state->vt = VT_I4;
    state->lVal = 0;
    if (!IsWindowVisible(window_)) state->lVal |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(GetAncestor(window_, GA_ROOT))) state->lVal |= STATE_SYSTEM_UNAVAILABLE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return None(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (topic) *topic = 0;
    return None(child, file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override { return None(child, keys); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return Nothing(focus); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override { return Nothing(selection); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Text(child, action, [](const AccessibleFacts& facts) { return facts.defaultAction; });
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    return IsSelf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    RECT r{};
    if (!GetWindowRect(window_, &r)) return CO_E_OBJNOTCONNECTED;
    *left = r.left, *top = r.top, *width = r.right - r.left, *height = r.bottom - r.top;
    return S_OK;
  }
  // Nothing lies in any direction, from the control itself; a direction or
  // a start that does not exist is refused, as any other question's child.
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    HRESULT nothing = Nothing(end);
    bool known = direction >= NAVDIR_UP && direction <= NAVDIR_LASTCHILD;
    return FAILED(nothing) || (known && IsSelf(start)) ? nothing : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* at) override {
    if (!at) return E_POINTER;
    RECT r{};
    GetWindowRect(window_, &r);
    POINT point{x, y};
    if (!PtInRect(&r, point)) return Nothing(at);
    at->vt = VT_I4;
    at->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    AccessibleFacts facts;
    if (!Ask(facts)) return CO_E_OBJNOTCONNECTED;
    // None where a click could not reach: hidden, or its form disabled by a message box.
    if (facts.defaultAction.empty() || !IsWindowVisible(window_) || !IsWindowEnabled(GetAncestor(window_, GA_ROOT)))
      return DISP_E_MEMBERNOTFOUND;
    // Not from inside the reader's call: the click may open a modal box.
    presses.Add(window_);
    if (!PostMessageW(window_, kDoDefaultActionMessage, 0, 0)) {
      presses.Take(window_);
      return CO_E_OBJNOTCONNECTED;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
  template <class Field>
  HRESULT Text(const VARIANT& child, BSTR* text, Field field) {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (!IsSelf(child)) return E_INVALIDARG;
    AccessibleFacts facts;
    if (!Ask(facts)) return CO_E_OBJNOTCONNECTED;
    std::wstring value = field(facts);
    if (value.empty()) return S_FALSE;
    *text = AccessibilityLibraries::Get().sysAllocString(value.c_str());
    return *text ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT None(const VARIANT& child, BSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    return IsSelf(child) ? S_FALSE : E_INVALIDARG;
  }
  static HRESULT Nothing(VARIANT* result) {
    if (!result) return E_POINTER;
    result->vt = VT_EMPTY;
    return S_FALSE;
  }

  // The window's thread answers; a reader is never kept waiting on a program
  // that does not answer (hung, or stopped in a debugger) beyond the bound.
  bool Ask(AccessibleFacts& facts) const {
    if (!IsWindow(window_)) return false;
    static LONG numbers = 0;
    Question question{{}, static_cast<WPARAM>(InterlockedIncrement(&numbers))};
    questions.Add(&question);
    DWORD_PTR answered = FALSE;
    bool returned = SendMessageTimeoutW(window_, kAccessibleFactsMessage, question.number,
                                        reinterpret_cast<LPARAM>(&question), SMTO_ABORTIFHUNG, kQuestionBoundMs,
                                        &answered);
    // Once taken back, the window's thread no longer writes to it.
    questions.Take(&question);
    if (!returned || !answered) return false;
    facts = std::move(question.facts);
    return true;
  }

  HWND window_;
  IAccessible* const parent_;
  LONG references_ = 1;
};

// COM's stub for an object that readers are given lasts, while kept, as
// long as the window, not only while some reader holds the object: a reader
// that asks for it again and again costs no new stub each time (and Wine 8
// never frees a part of each stub it makes).
void KeepStub(IUnknown* object, bool keep) {
  auto lock = Com::Get().lockObjectExternal;
  if (object && lock) lock(object, keep ? TRUE : FALSE, keep ? FALSE : TRUE);
}

// Each control's one object, made at a reader's first question, so that a
// window is the same object however often it is asked for (its stub kept
// with it: KeepStub). Used on the window thread alone.
std::map<HWND, AccessibleControl*> objectOfWindow;

}  // namespace

AccessibleFacts FactsOf(const TAccessibleDescription& description) {
  AccessibleFacts facts;
  switch (description.role) {
    case TAccessibleRole::Frame: facts.role = ROLE_SYSTEM_CLIENT; break;
    case TAccessibleRole::Dialog: facts.role = ROLE_SYSTEM_DIALOG; break;
    case TAccessibleRole::PushButton: facts.role = ROLE_SYSTEM_PUSHBUTTON; break;
    case TAccessibleRole::Label: facts.role = ROLE_SYSTEM_STATICTEXT; break;
  }
  facts.name = Wide(description.name);
  facts.description = Wide(description.description);
  if (description.pressable) facts.defaultAction = Wide(kPressActionLabel);
  return facts;
}

LRESULT AnswerFacts(WPARAM number, LPARAM question, const TAccessibleDescription& description) {
  auto* asked = reinterpret_cast<Question*>(question);
  AccessibleFacts answer = FactsOf(description);
  bool written = false;
  questions.FillIfWanted(asked, [&] {
    if (asked->number != number) return;
    asked->facts = std::move(answer);
    written = true;
  });
  return written ? TRUE : FALSE;
}

bool TakePress(HWND window) { return presses.Take(window); }

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
  if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT)) return 0;
  const AccessibilityLibraries& libraries = AccessibilityLibraries::Get();
  if (!libraries.lresultFromObject || !libraries.sysAllocString) return 0;
  Com::Get();
  AccessibleControl*& control = objectOfWindow[window];
  if (!control) {
    IAccessible* parent = nullptr;
    if (libraries.createStdAccessibleObject &&
        FAILED(libraries.createStdAccessibleObject(window, static_cast<LONG>(OBJID_WINDOW), __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&parent))))
      parent = nullptr;
    control = new AccessibleControl(window, parent);
    KeepStub(control, true);
    KeepStub(parent, true);
  }
  return libraries.lresultFromObject(__uuidof(IAccessible), wParam, control);
}

void ForgetAccessibleObject(HWND window) {
  auto found = objectOfWindow.find(window);
  if (found == objectOfWindow.end()) return;
  AccessibleControl* control = found->second;
  objectOfWindow.erase(found);
  KeepStub(control, false);
  KeepStub(control->Parent(), false);
  control->Release();  // a reader may still hold it: it then answers "not connected"
}

void AnnounceTextChange(HWND text) {
  if (!IsWindowVisible(text)) return;  // nothing to say of what does not show
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, text, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, text, OBJID_CLIENT, CHILDID_SELF);
}

void AnnounceDescriptionChange(HWND control) {
  if (IsWindowVisible(control)) NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void MarkLiveRegion(HWND text) {
  IAccPropServices* services = PropertyServices();
  if (!services) return;
  VARIANT polite{};
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  services->SetHwndProp(text, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, polite);
}

void UnmarkLiveRegion(HWND text) {
  if (IAccPropServices* services = PropertyServices())
    services->ClearHwndProps(text, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &kLiveSettingProperty, 1);
}

void AnnounceDialog(HWND form, bool shown) {
  NotifyWinEvent(shown ? EVENT_SYSTEM_DIALOGSTART : EVENT_SYSTEM_DIALOGEND, form, OBJID_WINDOW, CHILDID_SELF);
}

}  // namespace win32_backend
