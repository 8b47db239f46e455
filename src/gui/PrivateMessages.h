// The window framework's private messages.
#pragma once

#include "platform/Controls.h"

// A message of an observed window; lParam points to an SObservation.
constexpr UINT KIVM_OBSERVED = WM_USER + 182;
// A frame asks the control named by lParam for its colour brush; wParam is the HDC.
constexpr UINT KIVM_CTLCOLOR = 0x4401;
// 0x4402: socket events of a network stream (KIVM_SOCKET in KIV_SYSTEM/SNetworkStream.h).
// A frame passes WM_DRAWITEM to the item's window.
constexpr UINT KIVM_DRAWITEM = 0x4403;
// A window passes WM_COMMAND and WM_NOTIFY back to the control that sent them.
constexpr UINT KIVM_NOTIFY = 0x4404;
constexpr UINT KIVM_START_POSITIONING = 0x4450;
constexpr UINT KIVM_END_POSITIONING = 0x4451;
// lParam: the frame's class name, the section of the control positions.
constexpr UINT KIVM_STORE_POSITIONS = 0x4453;
// Every WM_MOUSEMOVE goes on to the direct children with the same wParam and lParam.
constexpr UINT KIVM_CHILD_MOUSEMOVE = 0x4472;
// lParam: the id of the button that becomes the default button.
constexpr UINT KIVM_SET_DEFAULT_BUTTON = 0x4490;
// lParam: 0 for Enter, 2 for Escape.
constexpr UINT KIVM_DEFAULT_KEY = 0x4491;

