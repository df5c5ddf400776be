/*
 * Turns the fuzzer's bytes into D-Bus messages, either demarshalled straight from raw bytes or
 * built as a method call whose path, interface, member and arguments come from tables or are
 * spelled from the input. Names that libdbus would refuse are replaced or dropped before a call is
 * built, and a built call then makes a round trip through the wire format. Every step draws from
 * the same CallBytes, so the order of reads is the input format: moving one gives saved inputs
 * another meaning. The caller owns the message it gets, and may get null.
 */
#include "tests/fuzz/method_calls.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

namespace {

// Ends in a slash so that a name can be appended; the slash has to go when the prefix is used as a
// path by itself.
constexpr std::string_view kPrefix = "/org/a11y/atspi/accessible/";

// "%" stands for the open box's number, "+" for the one after it.
constexpr std::array kPaths = {
    "/org/a11y/atspi/accessible/root", "/org/a11y/atspi/accessible/f0", "/org/a11y/atspi/accessible/f1",
    "/org/a11y/atspi/accessible/f0c0", "/org/a11y/atspi/accessible/f0c1", "/org/a11y/atspi/accessible/f0c2",
    "/org/a11y/atspi/accessible/f0c3", "/org/a11y/atspi/accessible/f0c4", "/org/a11y/atspi/accessible/f0c5",
    "/org/a11y/atspi/accessible/f0c6", "/org/a11y/atspi/accessible/f1c0", "/org/a11y/atspi/accessible/f1c1",
    "/org/a11y/atspi/accessible/b%", "/org/a11y/atspi/accessible/b%t", "/org/a11y/atspi/accessible/b%k0",
    "/org/a11y/atspi/accessible/b%k1", "/org/a11y/atspi/accessible/b%k2", "/org/a11y/atspi/accessible/b+",
    "/org/a11y/atspi/cache", "/org/a11y/atspi/null", "/org/a11y/atspi/registry", "/org/a11y/atspi/accessible",
    "/org/a11y/atspi/accessible/f2", "/org/a11y/atspi/accessible/f0c7", "/org/a11y/atspi/accessible/f00",
    "/org/a11y/atspi/accessible/f2147483648", "/org/a11y/atspi/accessible/f0c18446744073709551617",
    "/org/a11y/atspi/accessible/b0", "/org/a11y/atspi/accessible/b4294967297", "/",
};

// The empty entry yields a call that names no interface, which D-Bus allows.
constexpr std::array kInterfaces = {
    "", "org.a11y.atspi.Accessible", "org.a11y.atspi.Application", "org.a11y.atspi.Component",
    "org.a11y.atspi.Action", "org.a11y.atspi.Text", "org.freedesktop.DBus.Properties",
    "org.freedesktop.DBus.Introspectable", "org.a11y.atspi.Cache", "org.a11y.atspi.Socket",
    "org.freedesktop.DBus.Peer", "org.a11y.atspi.EditableText", "org.a11y.atspi.Value",
    "org.a11y.atspi.Selection", "org.a11y.atspi.Image", "org.a11y.atspi.Collection", "org.a11y.atspi.Document",
    "org.a11y.atspi.Hypertext", "org.a11y.atspi.Table", "org.a11y.atspi.Registry",
    "org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Window",
};

// Tables are picked from while the choice byte is below twice their size, so these 70 entries take
// 0 to 139 and leave 140 to 255 for spelled names. A table of 128 or more would leave none.
constexpr std::array kMembers = {
    "GetChildAtIndex", "GetChildren", "GetIndexInParent", "GetRelationSet", "GetRole", "GetRoleName",
    "GetLocalizedRoleName", "GetState", "GetAttributes", "GetApplication", "GetInterfaces", "GetLocale",
    "RegisterEventListener", "DeregisterEventListener", "GetApplicationBusAddress", "Contains",
    "GetAccessibleAtPoint", "GetExtents", "GetPosition", "GetSize", "GetLayer", "GetMDIZOrder", "GrabFocus",
    "GetAlpha", "SetExtents", "SetPosition", "SetSize", "ScrollTo", "ScrollToPoint", "GetDescription", "GetName",
    "GetLocalizedName", "GetKeyBinding", "GetActions", "DoAction", "GetStringAtOffset", "GetText",
    "SetCaretOffset", "GetTextBeforeOffset", "GetTextAtOffset", "GetTextAfterOffset", "GetCharacterAtOffset",
    "GetAttributeValue", "GetAttributeRun", "GetDefaultAttributes", "GetDefaultAttributeSet",
    "GetCharacterExtents", "GetOffsetAtPoint", "GetNSelections", "GetSelection", "AddSelection",
    "RemoveSelection", "SetSelection", "GetRangeExtents", "GetBoundedRanges", "ScrollSubstringTo", "Get", "Set",
    "GetAll", "Introspect", "GetItems", "Embed", "Unembed", "Ping", "GetMachineId", "GetRegisteredEvents",
    "EventListenerRegistered", "EventListenerDeregistered", "StateChanged", "ChildrenChanged",
};

// Strings a reader passes: properties, interfaces, event names.
constexpr std::array kWords = {
    "Name", "Description", "Parent", "ChildCount", "Locale", "Id", "ToolkitName", "Version", "AtspiVersion",
    "NActions", "CharacterCount", "CaretOffset", "AccessibleId", "HelpText", "org.a11y.atspi.Accessible",
    "org.a11y.atspi.Application", "org.a11y.atspi.Component", "org.a11y.atspi.Action", "org.a11y.atspi.Text",
    "object:state-changed:showing", "window:", "object:children-changed", "", ":1.7", "click",
};

constexpr std::array kSignatures = {"", "i", "s", "(so)", "a{sv}", "v", "ii", "iiu", "a(so)", "ss"};

template <std::size_t N>
std::string Pick(const std::array<const char*, N>& table, std::uint8_t choice) {
  return table[choice % N];
}

// Raw bytes as a name made of `alphabet`, kept only if `valid`.
std::string Spelled(CallBytes& bytes, std::string_view alphabet) {
  // The first byte sets the length, at most 47, and each later byte picks one letter: 50 asks for
  // two. Input that has run out gives a shorter or empty name, and validity is left to the
  // callers.
  std::string name;
  // The cast makes a byte above 127 pick the same letter whether or not char is signed.
  for (char c : bytes.Bytes(bytes.Byte() % 48)) name += alphabet[static_cast<unsigned char>(c) % alphabet.size()];
  return name;
}

// With box 7 open, choices 13 and 43 both give ".../b7t", and 17 gives ".../b8". From 60 up the
// path is spelled after one of three prefixes.
std::string ObjectPath(CallBytes& bytes, unsigned boxSerial) {
  std::uint8_t choice = bytes.Byte();
  if (choice < 2 * kPaths.size()) {
    std::string path = kPaths[choice % kPaths.size()];
    if (auto at = path.find('%'); at != std::string::npos) path.replace(at, 1, std::to_string(boxSerial));
    if (auto at = path.find('+'); at != std::string::npos) path.replace(at, 1, std::to_string(boxSerial + 1));
    return path;
  }
  constexpr std::array prefixes = {kPrefix, std::string_view("/org/a11y/atspi/"), std::string_view("/")};
  std::string path(prefixes[choice % prefixes.size()]);
  path += Spelled(bytes, "0123456789fcbtk_/rootF9");
  // A path other than "/" may not end in a slash, hence the shortened prefix as the fallback; the
  // result is valid in either case, as the libdbus calls that take it require.
  return dbus_validate_path(path.c_str(), nullptr) ? path : std::string(kPrefix.substr(0, kPrefix.size() - 1));
}

// Choices 0 to 49 take a word from the table; above that the same byte also gives the length, so
// 70 reads 6 raw bytes.
std::string Text(CallBytes& bytes) {
  std::uint8_t choice = bytes.Byte();
  if (choice < 2 * kWords.size()) return kWords[choice % kWords.size()];
  std::string text = bytes.Bytes(choice % 64);
  // Cut before the check, which sees the text only up to that NUL. The folding below adds no new
  // one: 0xC3 becomes 'C', but 0x80 would become 0 and so turns into '?'.
  text = text.c_str();  // a D-Bus string ends at its first NUL
  // libdbus takes only UTF-8: other bytes become ASCII.
  if (!dbus_validate_utf8(text.c_str(), nullptr))
    for (char& c : text) c = static_cast<char>((c & 0x7F) ? (c & 0x7F) : '?');
  return text;
}

// A complete D-Bus type: basic codes, variant, array, struct, dict.
struct Type {
  // 'e' means a whole dictionary, array included, because a dict entry may stand only inside an
  // array.
  char code;
  // Empty for a basic type, one element for a variant or an array, key then value for a
  // dictionary, one to three fields for a struct.
  std::vector<Type> inner;
};

constexpr std::string_view kBasic = "ybnqiuxtdsog";
// At this depth only basic types are made, which ends the recursion: containers nest at most three
// deep.
constexpr int kDepth = 3;

Type MakeType(CallBytes& bytes, int depth) {
  std::uint8_t choice = bytes.Byte() % 16;
  // Folds the four container choices back onto basic codes: 12 to 15 become 'y', 'b', 'n' and 'q'.
  if (depth >= kDepth) choice %= kBasic.size();
  if (choice < kBasic.size()) return {kBasic[choice], {}};
  // Choices 12 to 15 index this string from 0, so 14 makes a struct.
  Type type{"va(e"[choice - kBasic.size()], {}};
  if (type.code == '(') {
    int fields = 1 + bytes.Byte() % 3;
    for (int i = 0; i < fields; ++i) type.inner.push_back(MakeType(bytes, depth + 1));
  } else if (type.code == 'e') {
    // D-Bus allows only a basic type as a dictionary key.
    type.inner.push_back({kBasic[bytes.Byte() % kBasic.size()], {}});
    type.inner.push_back(MakeType(bytes, depth + 1));
  } else {
    type.inner.push_back(MakeType(bytes, depth + 1));
  }
  return type;
}

// Strings and variants in a dictionary give "a{sv}". A variant adds just its "v": the type it
// holds is stated when its container is opened, not here.
std::string Signature(const Type& type) {
  switch (type.code) {
    case 'a': return "a" + Signature(type.inner[0]);
    case 'e': return "a{" + Signature(type.inner[0]) + Signature(type.inner[1]) + "}";
    case '(': {
      std::string fields;
      for (const Type& field : type.inner) fields += Signature(field);
      return "(" + fields + ")";
    }
    default: return std::string(1, type.code);
  }
}

// T must have the width libdbus expects for the code, since the value is read through a bare
// pointer.
template <class T>
void AppendNumber(DBusMessageIter* iter, int code, CallBytes& bytes) {
  T value = bytes.Number<T>();
  dbus_message_iter_append_basic(iter, code, &value);
}

void AppendString(DBusMessageIter* iter, int code, const std::string& text) {
  // For string-like types libdbus wants the address of the char pointer, not the pointer itself.
  const char* value = text.c_str();
  dbus_message_iter_append_basic(iter, code, &value);
}

// Walks the type and reads values as it goes, so that what is appended matches the signature
// announced for each container. Basic types return from the switch; only containers reach the
// close at the end.
void Append(DBusMessageIter* iter, const Type& type, CallBytes& bytes, unsigned boxSerial) {
  DBusMessageIter inside;
  switch (type.code) {
    case 'y': return AppendNumber<std::uint8_t>(iter, DBUS_TYPE_BYTE, bytes);
    case 'b': {
      // libdbus accepts only 0 and 1 as a boolean, so one bit is kept.
      dbus_bool_t flag = bytes.Byte() & 1;
      dbus_message_iter_append_basic(iter, DBUS_TYPE_BOOLEAN, &flag);
      return;
    }
    case 'n': return AppendNumber<std::int16_t>(iter, DBUS_TYPE_INT16, bytes);
    case 'q': return AppendNumber<std::uint16_t>(iter, DBUS_TYPE_UINT16, bytes);
    case 'i': return AppendNumber<std::int32_t>(iter, DBUS_TYPE_INT32, bytes);
    case 'u': return AppendNumber<std::uint32_t>(iter, DBUS_TYPE_UINT32, bytes);
    case 'x': return AppendNumber<std::int64_t>(iter, DBUS_TYPE_INT64, bytes);
    case 't': return AppendNumber<std::uint64_t>(iter, DBUS_TYPE_UINT64, bytes);
    case 'd': return AppendNumber<double>(iter, DBUS_TYPE_DOUBLE, bytes);
    case 's': return AppendString(iter, DBUS_TYPE_STRING, Text(bytes));
    case 'o': return AppendString(iter, DBUS_TYPE_OBJECT_PATH, ObjectPath(bytes, boxSerial));
    case 'g': {
      std::uint8_t choice = bytes.Byte();
      std::string signature = choice < 2 * kSignatures.size() ? Pick(kSignatures, choice)
                                                              : Spelled(bytes, "ybnqiuxtdsogva(){}");
      // The empty signature is itself valid, so the argument is still appended and the count and
      // types stay as made.
      if (!dbus_signature_validate(signature.c_str(), nullptr)) signature.clear();
      return AppendString(iter, DBUS_TYPE_SIGNATURE, signature);
    }
    case 'v':
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, Signature(type.inner[0]).c_str(), &inside);
      Append(&inside, type.inner[0], bytes, boxSerial);
      break;
    case 'a':
    case 'e': {
      // Opening an array takes the element's signature, without the leading 'a': "as" gives "s",
      // and "a{sv}" gives "{sv}".
      std::string element = Signature(type).substr(1);
      dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, element.c_str(), &inside);
      // Zero to three elements; an empty array still carries its element type.
      for (int n = bytes.Byte() % 4; n > 0; --n) {
        if (type.code == 'a') {
          Append(&inside, type.inner[0], bytes, boxSerial);
          continue;
        }
        DBusMessageIter entry;
        // Dict entries and structs take no signature of their own here; libdbus requires null.
        dbus_message_iter_open_container(&inside, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        Append(&entry, type.inner[0], bytes, boxSerial);
        Append(&entry, type.inner[1], bytes, boxSerial);
        // Each entry must be closed before the next is opened or the array itself is closed.
        dbus_message_iter_close_container(&inside, &entry);
      }
      break;
    }
    case '(':
      dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &inside);
      for (const Type& field : type.inner) Append(&inside, field, bytes, boxSerial);
      break;
  }
  dbus_message_iter_close_container(iter, &inside);
}

// As the bus delivers it: numbered, from a sender, checked and locked.
DBusMessage* Delivered(DBusMessage* built) {
  static dbus_uint32_t serial = 0;
  // Zero is not a valid serial, so when the counter wraps it is stepped once more, to 1.
  dbus_message_set_serial(built, ++serial ? serial : ++serial);
  dbus_message_set_sender(built, ":1.7");
  char* wire = nullptr;
  int length = 0;
  DBusMessage* delivered = nullptr;
  // Demarshalling yields a separate message, so the built one is released below whether or not
  // this succeeds; on failure the caller gets null.
  if (dbus_message_marshal(built, &wire, &length)) {
    delivered = dbus_message_demarshal(wire, length, nullptr);
    dbus_free(wire);
  }
  dbus_message_unref(built);
  return delivered;
}

DBusMessage* Built(CallBytes& bytes, bool noReply, unsigned boxSerial) {
  std::string path = ObjectPath(bytes, boxSerial);
  std::uint8_t choice = bytes.Byte();
  std::string interface = choice < 2 * kInterfaces.size() ? Pick(kInterfaces, choice)
                                                          : Spelled(bytes, "abcdefghijklmnopqrstuvwxyzA.0_");
  choice = bytes.Byte();
  std::string member = choice < 2 * kMembers.size()
                           ? Pick(kMembers, choice)
                           : Spelled(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
  // The interface is optional, so a bad one is left out and the call still goes ahead; a call
  // without a valid member cannot be made and is given up.
  if (!interface.empty() && !dbus_validate_interface(interface.c_str(), nullptr)) interface.clear();
  if (!dbus_validate_member(member.c_str(), nullptr)) return nullptr;
  DBusMessage* call =
      dbus_message_new_method_call(nullptr, path.c_str(), interface.empty() ? nullptr : interface.c_str(), member.c_str());
  if (!call) return nullptr;
  dbus_message_set_no_reply(call, noReply);
  DBusMessageIter args;
  dbus_message_iter_init_append(call, &args);
  // Up to four arguments; each type is read in full before its values, as MakeType runs before
  // Append is entered.
  for (int n = bytes.Byte() % 5; n > 0; --n) Append(&args, MakeType(bytes, 0), bytes, boxSerial);
  return Delivered(call);
}

// Any message the bus could carry, from its bytes on the wire.
DBusMessage* FromWire(CallBytes& bytes) {
  // The length is taken modulo 4096, so 4112 asks for 16 bytes, and fewer come if the input ends
  // first. Serial and sender are whatever these bytes say, as Delivered is not used.
  std::string wire = bytes.Bytes(bytes.Number<std::uint16_t>() % 4096);
  DBusError error;
  // Must be initialised before libdbus may fill it, and freed afterwards because a failed parse,
  // which returns null, leaves a message in it.
  dbus_error_init(&error);
  DBusMessage* message = dbus_message_demarshal(wire.data(), static_cast<int>(wire.size()), &error);
  dbus_error_free(&error);
  return message;
}

}  // namespace

DBusMessage* NextCall(CallBytes& bytes, unsigned boxSerial) {
  // One byte decides both things: 4 takes wire bytes, 2 builds a call that expects a reply, and 6
  // builds one that does not.
  std::uint8_t kind = bytes.Byte();
  if (kind % 4 == 0) return FromWire(bytes);
  return Built(bytes, kind & 4, boxSerial);
}

}  // namespace fuzzing
