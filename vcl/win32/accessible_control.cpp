#include "vcl/win32/accessible_control.h"

#include <oleacc.h>

namespace win32_backend {

namespace {

// The two system libraries, loaded when a reader first asks.
struct AccessibilityLibraries {
  decltype(&LresultFromObject) lresultFromObject = nullptr;
  decltype(&SysAllocString) sysAllocString = nullptr;

  static const AccessibilityLibraries& Get() {
    static const AccessibilityLibraries libraries = [] {
      AccessibilityLibraries l;
      HMODULE oleacc = LoadLibraryW(L"oleacc.dll"), oleaut = LoadLibraryW(L"oleaut32.dll");
      if (oleacc && oleaut) {
        l.lresultFromObject = reinterpret_cast<decltype(l.lresultFromObject)>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")));
        l.sysAllocString = reinterpret_cast<decltype(l.sysAllocString)>(
            reinterpret_cast<void*>(GetProcAddress(oleaut, "SysAllocString")));
      }
      return l;
    }();
    return libraries;
  }
};

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// One control, with no children: every question about a child is refused.
class AccessibleControl final : public IAccessible {
public:
  explicit AccessibleControl(HWND window) : window_(window) {}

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
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return S_FALSE;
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
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return None(child, text); }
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
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override { return Nothing(end); }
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
    if (facts.defaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
    // Not from inside the reader's call: the click may open a modal box.
    PostMessageW(window_, kDoDefaultActionMessage, 0, 0);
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

  bool Ask(AccessibleFacts& facts) const {
    return IsWindow(window_) && SendMessageW(window_, kAccessibleFactsMessage, 0, reinterpret_cast<LPARAM>(&facts));
  }

  HWND window_;
  LONG references_ = 1;
};

}  // namespace

AccessibleFacts FactsOf(const TAccessibleDescription& description) {
  AccessibleFacts facts;
  switch (description.role) {
    case TAccessibleRole::Frame: facts.role = ROLE_SYSTEM_CLIENT; break;
    case TAccessibleRole::Alert: facts.role = ROLE_SYSTEM_ALERT; break;
    case TAccessibleRole::PushButton: facts.role = ROLE_SYSTEM_PUSHBUTTON; break;
    case TAccessibleRole::Label: facts.role = ROLE_SYSTEM_STATICTEXT; break;
  }
  facts.name = Wide(description.name);
  if (description.pressable) facts.defaultAction = Wide(kPressActionLabel);
  return facts;
}

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
  if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT)) return 0;
  const AccessibilityLibraries& libraries = AccessibilityLibraries::Get();
  if (!libraries.lresultFromObject || !libraries.sysAllocString) return 0;
  auto* control = new AccessibleControl(window);
  LRESULT answer = libraries.lresultFromObject(__uuidof(IAccessible), wParam, control);
  control->Release();  // the answer holds its own reference
  return answer;
}

}  // namespace win32_backend
