// Rules of the selection dialog that need no window: reading the file-name box,
// resolving names into full paths and describing a selection for the box.
// Everything is UTF-16 on Windows and UTF-32 natively; nothing here depends on
// the width of wchar_t.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace picker {

// Reading stops once this many quoted names are in and text remains.
inline constexpr std::size_t kMaxQuotedNames = 1150;

// Answers whether a full path names an existing file or folder (or a fixed
// drive, for the initial-folder walk). Injected so the rules run without a disk.
using PathTest = std::function<bool(const std::wstring&)>;

// Removes trailing backslashes and slashes ("C:\" becomes "C:").
std::wstring TrimTrailingSeparators(std::wstring path);
// Removes trailing spaces.
std::wstring TrimTrailingSpaces(std::wstring text);
// ASCII-case-insensitive comparison, as file systems here compare names.
bool SamePathText(std::wstring_view a, std::wstring_view b);
// True when the path has a colon before its last two characters, i.e. it lies
// below a drive root rather than being one ("C:\" and "C:" are roots).
bool IsBelowDriveRoot(std::wstring_view path);

enum class ScanStop {
  kComplete,      // ended outside quotes
  kInsideQuotes,  // ended inside an open quote; `partial` holds what was read of it
  kEmptyName,     // a pair of quotes held nothing (or only spaces)
  kTooMany,       // kMaxQuotedNames names were read and text remained
};

struct QuotedScan {
  std::vector<std::wstring> names;  // accepted names, trailing spaces removed
  std::wstring partial;             // the unterminated last name (kInsideQuotes)
  ScanStop stop = ScanStop::kComplete;
};

// Reads "name" "name" ... : text outside quotes is ignored.
QuotedScan ScanQuotedNames(std::wstring_view text);

enum class OkOutcome {
  kAccepted,      // `paths` holds the result
  kEmptyInput,    // nothing typed: refused without a message
  kMissing,       // `missing` lists names that name nothing
  kFormatError,   // quotes could not be read
  kTooMany,       // too many quoted names
};

struct OkResult {
  OkOutcome outcome = OkOutcome::kEmptyInput;
  std::vector<std::wstring> paths;    // full paths without trailing separators
  std::vector<std::wstring> missing;  // names as typed (or as completed)
};

// Where names typed into the box are looked up.
struct NameContext {
  std::wstring folder;  // current folder, ending in a backslash (may be empty)
  std::wstring twin;    // its public twin, or empty
  std::vector<std::wstring> selection;  // names selected in the view, in order
  PathTest exists;
};

// One name: with a colon it is a full path, otherwise it is looked up in the
// current folder and then in the public twin. Returns the path without
// trailing separators, or nothing when the name names nothing.
std::optional<std::wstring> ResolveName(const std::wstring& name, const NameContext& ctx);

// The whole OK decision for the text of the file-name box.
OkResult EvaluateFileNameBox(std::wstring_view boxText, const NameContext& ctx);

// "指定的文件或文件夹不存在：" followed by the names separated by "; ".
std::wstring MissingNamesMessage(const std::vector<std::wstring>& missing);

// The current folder with the component equal to the user's logon name
// replaced by "Public" (desktop items may live in the public desktop), or
// empty when no component matches.
std::wstring PublicTwin(const std::wstring& folder, const std::wstring& logonName);

// What is known about the dialog's place when names are resolved.
struct FolderClues {
  std::wstring filePath;      // the dialog's current file path
  std::wstring viewFolder;    // folder of the shell view's first item, up to its last backslash
  std::wstring dialogFolder;  // the folder the dialog reports, empty for virtual folders
  std::wstring home;          // HOMEDRIVE + HOMEPATH, or empty
  std::wstring logonName;
  std::wstring desktopDir;    // the user's desktop directory
};

// The folder relative names are joined to; it ends in a backslash, or is
// empty when nothing is known (relative names then resolve to nothing).
std::wstring CurrentFolder(const FolderClues& clues);

// Text for the file-name box and the names for the selection list.
struct SelectionText {
  std::wstring text;
  std::vector<std::wstring> names;
};

// One selected item: its name, or for a drive root its whole path; no quotes.
SelectionText DescribeSingleItem(const std::wstring& path);
// Several items from the view, in order: "name" followed by a space for items
// below a drive root, a space, "C:\" and a space for roots; empty paths and the
// home folder are skipped.
SelectionText DescribeViewSelection(const std::vector<std::wstring>& itemPaths,
                                    const std::wstring& home);

}  // namespace picker
