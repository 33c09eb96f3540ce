// Watches the windows that a plug-in opens in frhost's process, from a thread of its own
// while the host's thread is inside the plug-in. Every message box is reported; by script it
// is also closed with OK. The save dialog is reported, and by script driven with BM_CLICK
// the way a user would click it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "choice.h"
#include "win32_host.h"

namespace fr::tools {

struct WatchPlan {
  bool scripted = false;
  HostChoice choice;
  int paceMs = 0;  // pause after each click, so that a person can follow
};

class PluginWatcher {
 public:
  explicit PluginWatcher(const WatchPlan& plan);
  PluginWatcher(const PluginWatcher&) = delete;
  PluginWatcher& operator=(const PluginWatcher&) = delete;

  // Read once the plug-in call has returned and the watcher has been stopped.
  void Stop();
  bool sawDialog() const { return sawDialog_; }
  int messageBoxes() const { return messageBoxes_; }
  // Why the scripted choice could not be made; empty when it was (or none was asked).
  const std::wstring& failure() const { return failure_; }

 private:
  void Poll(const std::vector<HWND>& newDialogs);
  void ReportMessageBox(HWND box);
  void ReportDialog(HWND dialog);
  void Drive(HWND dialog);
  bool Click(HWND dialog, int id);
  bool IsChecked(HWND dialog, int id);

  WatchPlan plan_;
  bool sawDialog_ = false;
  int messageBoxes_ = 0;
  std::wstring failure_;
  HWND driven_ = nullptr;
  DWORD drivenAt_ = 0;
  host::DialogPoller poller_;  // last: stopped before the members it uses go
};

}  // namespace fr::tools
