/*
 * Converts between registry text and keys that hold values, both looked up by case-folded name.
 * ParseHive takes the text line by line and stores each value under the latest section header;
 * FormatHive walks the same structure in order and writes it out. Hive and Key each pair a vector
 * with a NameIndex of positions in it. Entries are therefore appended or changed in place:
 * removing or reordering them without rebuilding the index would make lookups land on the wrong
 * entry.
 */
#include "platform/Hive.h"

#include <algorithm>
#include <cstdio>

namespace kelbo::hive {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";

// Folds A to Z whatever the locale; other bytes compare as they are. SameName and NameIndex::Hash
// must share this folding, or equal names could hash apart and be missed.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithName(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to eight hex digits; false when there are none, too many, or anything else.
bool ParseHexNumber(std::string_view s, std::uint32_t& out) {
  if (s.empty() || s.size() > 8) return false;
  std::uint32_t v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    // Eight digits fill the 32 bits exactly, so the length check above rules out overflow. "1f"
    // gives 1, then 16 + 15 = 31.
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  out = v;
  return true;
}

class Lines final {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  // Lines end at \n, with a \r before it dropped; a final \n starts no further line.
  bool Next(std::string_view& line) {
    if (done_) return false;
    const std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) {
      done_ = true;
      line = text_.substr(pos_);
      // After "a\n" the rest is empty and one line has been counted, so reading ends. A wholly
      // empty text still yields one empty line, which ParseHive then rejects as a header.
      if (line.empty() && number_ > 0) return false;
    } else {
      line = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    return true;
  }
  int Number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
  bool done_ = false;
};

// A quoted text with \\ and \" as its only escapes; `s` starts at the opening quote and is left
// just after the closing one.
bool ParseQuoted(std::string_view& s, Text& out) {
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  std::size_t i = 1;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      // Here i is the closing quote: for "ab"=1 it is 3, and s becomes =1. On failure s stays
      // where it was, but out may hold part of the text.
      s.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return false;
      out.push_back(s[i + 1]);
      i += 2;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return false;
}

bool ParseBytes(std::string_view s, Text& out) {
  out.clear();
  s = Trim(s);
  // An empty list is valid and means no bytes, while an empty item is an error: both "01," and
  // "01,,02" fail below.
  if (s.empty()) return true;
  while (true) {
    const std::size_t comma = s.find(',');
    const std::string_view item = Trim(s.substr(0, comma));
    if (item.empty() || item.size() > 2) return false;
    std::uint32_t b = 0;
    if (!ParseHexNumber(item, b)) return false;
    out.push_back(static_cast<char>(b));
    if (comma == std::string_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

void AppendQuoted(Text& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

bool FitsInQuotes(std::string_view s) {
  // These characters have no escape in the quoted form, and a line feed would end the line. The
  // length 3 is given because the set itself starts with a null, where a plain C string would end.
  return s.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// A REG_SZ that a program wrote (text, then one null) is kept in its readable form.
bool IsPlainString(const Value& v) {
  if (v.type != kRegSz || v.data.empty() || v.data.back() != '\0') return false;
  // Reading a quoted text adds exactly one null, so data with a null inside, or without a final
  // one, must go out as hex to come back unchanged.
  return FitsInQuotes(std::string_view(v.data).substr(0, v.data.size() - 1));
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Fold(x) == Fold(y); });
}

bool IsValidKeyPath(std::string_view path) {
  if (path.empty() || !FitsInQuotes(path)) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('\\', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    // An empty name means a leading, trailing or doubled backslash.
    if (end == start) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool IsWritableName(std::string_view name) { return FitsInQuotes(name); }

std::uint32_t NameIndex::Hash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  // Folding first gives "Run" and "RUN" the same hash, which Find compares before it asks for the
  // names. The cast keeps bytes above 127 from being sign-extended.
  for (char c : name) h = (h ^ static_cast<unsigned char>(Fold(c))) * 16777619u;
  // Mixed, since the slot is taken from the low bits alone.
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  return h ^ (h >> 16);
}

void NameIndex::Place(Slot slot) {
  // The table starts at 16 slots and doubles, so its size is a power of two and size - 1 works as
  // a mask. With 16 slots a hash of 0x2f starts at slot 15 and, if that is taken, wraps to slot 0.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot.hash & mask;
  while (slots_[i].position != kEmpty) i = (i + 1) & mask;
  slots_[i] = slot;
}

// Does not look for duplicates: callers search first and add only a name that is new to the index.
void NameIndex::Add(std::string_view name, std::size_t position) {
  // At most half full, so that a search meets an empty slot soon.
  if (2 * (count_ + 1) > slots_.size()) {
    // The ninth name takes 16 slots to 32, as 2 * 9 exceeds 16. Old slots keep their hashes, so
    // they are placed again without needing the names.
    std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots_.size()), Slot{0, kEmpty});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.position != kEmpty) Place(slot);
    }
  }
  Place(Slot{Hash(name), static_cast<std::uint32_t>(position)});
  ++count_;
}

std::size_t Key::Position(std::string_view name) const {
  if (index_.Empty()) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (SameName(values_[i].name, name)) return i;
    }
    // Not found is reported as the size, which Set then uses as the position of the value it
    // appends.
    return values_.size();
  }
  return index_.Find(name, values_.size(),
                     [&](std::size_t i) { return SameName(values_[i].name, name); });
}

const Value* Key::Find(std::string_view name) const {
  const std::size_t i = Position(name);
  return i == values_.size() ? nullptr : &values_[i];
}

void Key::Set(std::string_view name, std::uint32_t type, std::string_view data) {
  const std::size_t i = Position(name);
  if (i < values_.size()) {
    values_[i].type = type;
    values_[i].data.assign(data);
    return;
  }
  values_.push_back(Value{Text(name), type, Text(data)});
  if (!index_.Empty()) {
    index_.Add(name, i);
  } else if (values_.size() > kIndexedFrom) {
    // The ninth value indexes all nine at once. From then on Position trusts the index alone, so
    // every later value must be added to it too.
    for (std::size_t j = 0; j < values_.size(); ++j) index_.Add(values_[j].name, j);
  }
}

const Key* Hive::Find(std::string_view path) const {
  const std::size_t i = index_.Find(path, keys_.size(),
                                    [&](std::size_t k) { return SameName(keys_[k].Path(), path); });
  return i == keys_.size() ? nullptr : &keys_[i];
}

// The reference holds until another key is added, which may move the vector's storage.
Key& Hive::FindOrAdd(std::string_view path) {
  std::size_t i = index_.Find(path, keys_.size(),
                              [&](std::size_t k) { return SameName(keys_[k].Path(), path); });
  if (i == keys_.size()) {
    keys_.emplace_back(path);
    index_.Add(path, i);
  }
  return keys_[i];
}

bool Hive::Exists(std::string_view path) const {
  // The root exists even when no section has been written.
  if (path.empty() || Find(path) != nullptr) return true;
  // Asked once per operation, so one pass over the sections keeps it linear.
  for (const Key& k : keys_) {
    const Text& p = k.Path();
    // The backslash test keeps "Soft" from being found through "Software\X". The size test must
    // come first to keep the index in range.
    if (p.size() > path.size() && p[path.size()] == '\\' && StartsWithName(p, path)) return true;
  }
  return false;
}

EHiveSyntax::EHiveSyntax(int line, const Text& reason)
    : std::runtime_error("line " + std::to_string(line) + ": " + reason), line_(line) {}

Hive ParseHive(std::string_view text) {
  Hive hive;
  Lines lines(text);
  std::string_view line;
  if (!lines.Next(line) || Trim(line) != kHeader) {
    throw EHiveSyntax(1, "the file does not start with REGEDIT4");
  }
  // Points into the hive's key vector; that is sound because FindOrAdd, the one call here that can
  // move the keys, also sets it anew.
  Key* current = nullptr;
  while (lines.Next(line)) {
    const int number = lines.Number();
    std::string_view s = Trim(line);
    if (s.empty() || s.front() == ';') continue;

    if (s.front() == '[') {
      if (s.back() != ']' || s.size() < 2) throw EHiveSyntax(number, "a key name lacks its ]");
      std::string_view name = s.substr(1, s.size() - 2);
      if (!name.empty() && name.front() == '-') {
        throw EHiveSyntax(number, "key removals do not belong in this file");
      }
      if (!StartsWithName(name, kRootName)) {
        throw EHiveSyntax(number, "the key is not under HKEY_CURRENT_USER");
      }
      name.remove_prefix(kRootName.size());
      // An empty rest is the root key itself. Otherwise a backslash must follow, so that
      // "HKEY_CURRENT_USERS" is refused.
      if (!name.empty()) {
        if (name.front() != '\\' || !IsValidKeyPath(name.substr(1))) {
          throw EHiveSyntax(number, "the key name is malformed");
        }
        name.remove_prefix(1);
      }
      // A section that appears twice goes on filling the same key, and a repeated value name
      // replaces the earlier data.
      current = &hive.FindOrAdd(name);
      continue;
    }

    if (s.front() != '"' && s.front() != '@') throw EHiveSyntax(number, "unexpected text");
    if (current == nullptr) throw EHiveSyntax(number, "a value comes before any key");
    Text name;
    // The name stays empty for @, and FormatHive turns an empty name back into @.
    if (s.front() == '@') {
      s.remove_prefix(1);
    } else if (!ParseQuoted(s, name)) {
      throw EHiveSyntax(number, "a value name is malformed");
    }
    s = Trim(s);
    if (s.empty() || s.front() != '=') throw EHiveSyntax(number, "a value lacks its =");
    s = Trim(s.substr(1));

    if (!s.empty() && s.front() == '"') {
      Text data;
      if (!ParseQuoted(s, data) || !Trim(s).empty()) {
        throw EHiveSyntax(number, "a text value is malformed");
      }
      data.push_back('\0');
      current->Set(name, kRegSz, data);
    } else if (StartsWithName(s, "dword:")) {
      std::uint32_t n = 0;
      if (!ParseHexNumber(s.substr(6), n)) throw EHiveSyntax(number, "a dword value is malformed");
      Text data;
      // Lowest byte first: dword:00000102 is stored as 02 01 00 00.
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
      current->Set(name, kRegDword, data);
    } else if (StartsWithName(s, "hex")) {
      s.remove_prefix(3);
      std::uint32_t type = kRegBinary;
      if (!s.empty() && s.front() == '(') {
        const std::size_t close = s.find(')');
        // The type in parentheses is itself hexadecimal, so hex(10) means type 16; without
        // parentheses it stays REG_BINARY.
        if (close == std::string_view::npos || !ParseHexNumber(s.substr(1, close - 1), type)) {
          throw EHiveSyntax(number, "a value type is malformed");
        }
        s.remove_prefix(close + 1);
      }
      if (s.empty() || s.front() != ':') throw EHiveSyntax(number, "a hex value lacks its :");
      s.remove_prefix(1);
      // Long byte lists go on over several lines, each but the last ending in a backslash.
      Text bytes(Trim(s));
      // Lines are joined before any byte is parsed, so "01,\" followed by "02" becomes "01,02". A
      // malformed list is reported at its first line, a cut-short one at the last line read.
      while (!bytes.empty() && bytes.back() == '\\') {
        bytes.pop_back();
        std::string_view more;
        if (!lines.Next(more)) throw EHiveSyntax(lines.Number(), "a hex value is cut short");
        bytes += Trim(more);
      }
      Text data;
      if (!ParseBytes(bytes, data)) throw EHiveSyntax(number, "a hex value is malformed");
      current->Set(name, type, data);
    } else {
      throw EHiveSyntax(number, "the value's data are malformed");
    }
  }
  return hive;
}

Text FormatHive(const Hive& hive) {
  Text out(kHeader);
  out += "\n";
  for (const Key& k : hive.Keys()) {
    out += "\n[";
    out += kRootName;
    if (!k.Path().empty()) {
      out += "\\";
      out += k.Path();
    }
    out += "]\n";
    for (const Value& v : k.Values()) {
      if (v.name.empty()) {
        out += "@";
      } else {
        AppendQuoted(out, v.name);
      }
      out += "=";
      if (IsPlainString(v)) {
        AppendQuoted(out, std::string_view(v.data).substr(0, v.data.size() - 1));
      } else if (v.type == kRegDword && v.data.size() == 4) {
        std::uint32_t n = 0;
        // Undoes the byte order of the parser, from the top byte down: 02 01 00 00 gives 0x102.
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(n));
        out += buf;
      } else {
        char buf[24];
        if (v.type == kRegBinary) {
          out += "hex:";
        } else {
          std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
          out += buf;
        }
        // With no data nothing follows the colon, which ParseBytes reads back as zero bytes. Long
        // data stay on one line.
        for (std::size_t i = 0; i < v.data.size(); ++i) {
          std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : ",%02x",
                        static_cast<unsigned char>(v.data[i]));
          out += buf;
        }
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace kelbo::hive
