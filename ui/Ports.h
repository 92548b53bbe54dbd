#pragma once

#include "common/Text.h"
#include "settings/Settings.h"

#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace kelbo {

// The one place where the program's 8-bit texts meet Qt's: in the local 8-bit encoding, as the
// analyzer and the settings store read and write them.
inline QString FromText(const Text& text) { return QString::fromLocal8Bit(text); }
inline Text ToText(const QString& text) { return text.toLocal8Bit().toStdString(); }
// A path from one of Qt's dialogs in the system's own form: Qt hands back '/' on Windows too,
// where the analyzer's command line and the stored settings are written with '\'.
inline QString NativePath(const QString& path) { return QDir::toNativeSeparators(path); }
inline Text PathToText(const QString& path) { return ToText(NativePath(path)); }

// What a file-open dialog is asked to show.
struct FileDialogRequest {
  enum class Accept { ExistingFiles, AnyFile };
  QWidget* owner = nullptr;
  QString title;  // empty: the toolkit's own title
  // Each entry is "Description (patterns)"; with hideDetails only the part before the last
  // parenthesis is shown, which lets the shown description differ from the patterns used.
  QStringList nameFilters;
  bool hideDetails = false;
  int filterIndex = 0;
  QString initialName;
  Accept accept = Accept::AnyFile;
};

// A confirmed choice: full paths in the dialog's order and the filter entry last selected.
struct FileDialogAnswer {
  QStringList files;
  int filterIndex = 0;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Nothing when the user cancelled.
  virtual std::optional<FileDialogAnswer> Open(const FileDialogRequest& request) = 0;
};

struct MessageRequest {
  QWidget* owner = nullptr;
  QString caption;
  QString text;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // The button that dismissed the box; closing it counts as its escape button.
  virtual QMessageBox::StandardButton Show(const MessageRequest& request) = 0;
};

// Everything the windows reach outside themselves. The program wires the real store, process
// launcher and Qt dialogs; tests wire doubles.
struct Services {
  FileDialogs* fileDialogs = nullptr;
  MessageBoxes* messageBoxes = nullptr;
  std::function<bool(Text& analyzerPath, Text& analyzerConfigFile,
                     const ShowConfigurationWindow& showConfiguration)>
      LoadSettings;
  std::function<void(const Text& programPath, const Text& configFile)> StoreSettings;
  std::function<Text(const Text& programFile)> MakeConfigFileName;
  std::function<std::optional<std::int32_t>(const Text& program, const Text& commandLine)>
      StartAndWait;
  // True once the application has been told to end.
  std::function<bool()> IsQuitting;
};

}  // namespace kelbo
