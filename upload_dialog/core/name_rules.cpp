/*
 * Turns the text of the file-name box into full paths, and builds box text for a selection.
 * EvaluateFileNameBox takes the trimmed text as one name, or, when it holds a quote, reads quoted
 * names with ScanQuotedNames and completes cut-off names from the selection list. Each name then
 * goes to ResolveName, which joins relative names to NameContext::folder or its public twin and
 * asks the injected exists test. CurrentFolder and PublicTwin derive that folder and twin from
 * clues about the dialog. DescribeSingleItem and DescribeViewSelection produce text that
 * ScanQuotedNames reads back as the same items.
 */
#include "core/name_rules.h"

#include "core/texts.h"

namespace picker {
namespace {

// Both separators count, so "dir/" and "dir\" trim alike.
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Only A-Z are folded; every other character, non-ASCII letters included, must match exactly.
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }

// Index of the first entry that equals the name, else of the first (or last)
// entry that contains it; nothing when no entry does.
std::optional<std::size_t> FindInSelection(const std::vector<std::wstring>& selection,
                                           const std::wstring& name, bool lastContaining) {
  // An exact entry wins over any containing one: with {"elf.txt", "f"}, the name "f" gives index
  // 1, not 0.
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i] == name) return i;
  }
  std::optional<std::size_t> found;
  // With lastContaining the last match is kept: "hol" in {"report.txt", "hol.txt", "holiday
  // photos"} gives index 2 rather than 1.
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i].find(name) != std::wstring::npos) {
      found = i;
      if (!lastContaining) break;
    }
  }
  return found;
}

}  // namespace

std::wstring TrimTrailingSeparators(std::wstring path) {
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  return path;
}

std::wstring TrimTrailingSpaces(std::wstring text) {
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return text;
}

bool SamePathText(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsBelowDriveRoot(std::wstring_view path) {
  const std::size_t colon = path.find(L':');
  // The size guard keeps size() - 2 from wrapping. For "C:\a" the colon is at 1, and 1 < 4 - 2, so
  // it lies below a root; for "C:\", 1 < 1 fails, so it is a root.
  return colon != std::wstring_view::npos && path.size() >= 2 && colon < path.size() - 2;
}

QuotedScan ScanQuotedNames(std::wstring_view text) {
  QuotedScan scan;
  bool inside = false;
  std::wstring current;
  for (wchar_t c : text) {
    // The limit is checked before each character, so it trips only when a character follows the
    // last accepted name; 1150 names that end the text still complete.
    if (scan.names.size() >= kMaxQuotedNames) {
      scan.stop = ScanStop::kTooMany;
      return scan;
    }
    // Characters outside quotes are dropped, so x"a"y yields just "a".
    if (c != L'"') {
      if (inside) current.push_back(c);
      continue;
    }
    if (!inside) {
      inside = true;
      current.clear();
      continue;
    }
    inside = false;
    // Only trailing spaces go; a leading space stays part of the name.
    std::wstring name = TrimTrailingSpaces(std::move(current));
    current.clear();
    // An empty pair ends the scan at once, and names after it are never read.
    if (name.empty()) {
      scan.stop = ScanStop::kEmptyName;
      return scan;
    }
    scan.names.push_back(std::move(name));
  }
  // Ending inside quotes keeps what was read as partial, which is empty for a lone quote.
  if (inside) {
    scan.stop = ScanStop::kInsideQuotes;
    scan.partial = TrimTrailingSpaces(std::move(current));
  }
  return scan;
}

std::optional<std::wstring> ResolveName(const std::wstring& name, const NameContext& ctx) {
  // A colon marks a full path. It is checked exactly as typed and only then trimmed, so "C:\" is
  // looked up as "C:\" and returned as "C:".
  if (name.find(L':') != std::wstring::npos) {
    if (ctx.exists(name)) return TrimTrailingSeparators(name);
    return std::nullopt;
  }
  // Without a known folder a relative name would land in the process's
  // working directory, which the user never saw: treat it as missing.
  if (ctx.folder.empty()) return std::nullopt;
  // The current folder is tried first, so a name present in both the folder and the twin resolves
  // to the current folder.
  std::wstring path = ctx.folder + name;
  if (ctx.exists(path)) return TrimTrailingSeparators(std::move(path));
  // The twin folder itself must exist before names are joined to it.
  if (!ctx.twin.empty() && ctx.exists(ctx.twin)) {
    path = ctx.twin + name;
    if (ctx.exists(path)) return TrimTrailingSeparators(std::move(path));
  }
  return std::nullopt;
}

OkResult EvaluateFileNameBox(std::wstring_view boxText, const NameContext& ctx) {
  OkResult result;
  // Trailing spaces are dropped here only to detect empty input and to form the unquoted single
  // name; the quoted scan below reads the raw box text.
  std::wstring text = TrimTrailingSpaces(std::wstring(boxText));
  if (text.empty()) {
    result.outcome = OkOutcome::kEmptyInput;
    return result;
  }

  std::vector<std::wstring> names;
  // Without quotes the whole text is one name, inner spaces included.
  if (text.find(L'"') == std::wstring::npos) {
    names.push_back(std::move(text));
  } else {
    QuotedScan scan = ScanQuotedNames(boxText);
    // kTooMany returns before any name is resolved, so the exists test is never called.
    if (scan.stop == ScanStop::kTooMany) {
      result.outcome = OkOutcome::kTooMany;
      return result;
    }
    // kInsideQuotes or kEmptyName with no names read is a format error. With some names read, the
    // names are completed and accepted, and names after an empty pair are lost.
    if (scan.stop != ScanStop::kComplete) {
      if (scan.names.empty()) {
        result.outcome = OkOutcome::kFormatError;
        return result;
      }
      // The box may hold a cut-off text while the selection list keeps the
      // full names: complete what was read from it.
      for (std::wstring& name : scan.names) {
        if (auto i = FindInSelection(ctx.selection, name, false)) name = ctx.selection[*i];
      }
      if (!scan.partial.empty()) {
        // The partial name takes the last containing entry; with no entry it stays as typed and
        // may then be reported missing.
        if (auto i = FindInSelection(ctx.selection, scan.partial, true)) {
          scan.partial = ctx.selection[*i];
        }
        scan.names.push_back(std::move(scan.partial));
      }
    }
    names = std::move(scan.names);
  }

  for (const std::wstring& name : names) {
    if (auto path = ResolveName(name, ctx)) {
      if (!path->empty()) result.paths.push_back(std::move(*path));
    } else {
      result.missing.push_back(name);
    }
  }
  // One missing name discards every resolved path, and all missing names are reported together.
  if (!result.missing.empty()) {
    result.paths.clear();
    result.outcome = OkOutcome::kMissing;
    return result;
  }
  result.outcome = result.paths.empty() ? OkOutcome::kEmptyInput : OkOutcome::kAccepted;
  return result;
}

std::wstring MissingNamesMessage(const std::vector<std::wstring>& missing) {
  std::wstring message = kMissingMessagePrefix;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) message += kMissingSeparator;
    message += missing[i];
  }
  return message;
}

std::wstring PublicTwin(const std::wstring& folder, const std::wstring& logonName) {
  if (logonName.empty()) return {};
  std::size_t start = 0;
  // The condition start <= size lets the loop see the component after the last separator. After a
  // trailing backslash that component is empty and never matches the non-empty logon name. For
  // "C:\bobby\bob\" with "bob", "bobby" differs in length and "bob" at index 9 is replaced, giving
  // "C:\bobby\Public\".
  while (start <= folder.size()) {
    std::size_t end = start;
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    if (SamePathText(std::wstring_view(folder).substr(start, end - start), logonName)) {
      return folder.substr(0, start) + L"Public" + folder.substr(end);
    }
    start = end + 1;
  }
  return {};
}

std::wstring CurrentFolder(const FolderClues& clues) {
  const bool onHomeOrNothing =
      clues.filePath.empty() || (!clues.home.empty() && SamePathText(clues.filePath, clues.home));
  // The desktop wins when the file path is empty or is home, and the view folder plus the logon
  // name, or the trimmed view folder, equals home. For example, viewFolder "C:\Users\" with logon
  // "bob" and home "C:\Users\bob" gives the desktop directory plus a backslash.
  if (onHomeOrNothing && !clues.home.empty() && !clues.viewFolder.empty() &&
      !clues.desktopDir.empty() &&
      (SamePathText(clues.viewFolder + clues.logonName, clues.home) ||
       SamePathText(TrimTrailingSeparators(clues.viewFolder), clues.home))) {
    return TrimTrailingSeparators(clues.desktopDir) + L"\\";
  }
  // The folder the dialog shows, when it is a file-system folder. The folder
  // part of the file path comes second: it follows whatever is typed into the
  // box (a typed "sub\\x.txt" or a quoted "C:\\" would move it).
  if (!TrimTrailingSeparators(clues.dialogFolder).empty()) {
    return TrimTrailingSeparators(clues.dialogFolder) + L"\\";
  }
  // A quote means the file path holds a list of names, so its last backslash marks no folder.
  if (clues.filePath.find(L'"') == std::wstring::npos) {
    const std::size_t slash = clues.filePath.rfind(L'\\');
    if (slash != std::wstring::npos) return clues.filePath.substr(0, slash + 1);
  }
  // The fallback may be empty, which leaves relative names unresolved.
  return clues.viewFolder;
}

SelectionText DescribeSingleItem(const std::wstring& path) {
  SelectionText out;
  if (path.empty()) return out;
  // A root such as "D:\" is kept whole, because its part after the last backslash would be empty.
  if (IsBelowDriveRoot(path)) {
    const std::size_t slash = path.rfind(L'\\');
    out.text = slash == std::wstring::npos ? path : path.substr(slash + 1);
  } else {
    out.text = path;
  }
  out.names.push_back(out.text);
  return out;
}

SelectionText DescribeViewSelection(const std::vector<std::wstring>& itemPaths,
                                    const std::wstring& home) {
  SelectionText out;
  for (const std::wstring& path : itemPaths) {
    if (path.empty() || (!home.empty() && SamePathText(path, home))) continue;
    if (IsBelowDriveRoot(path)) {
      const std::size_t slash = path.rfind(L'\\');
      std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
      // A name below a root is quoted and followed by a space; a root gets an extra leading space,
      // so "f.txt" followed by "D:\" leaves two spaces between them. Both forms read back through
      // ScanQuotedNames, which ignores text outside quotes.
      out.text += L"\"" + name + L"\" ";
      out.names.push_back(std::move(name));
    } else {
      out.text += L" \"" + path + L"\" ";
      out.names.push_back(path);
    }
  }
  return out;
}

}  // namespace picker
