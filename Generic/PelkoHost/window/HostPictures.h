#pragma once

#include "HostView.h"

#include <wx/bitmap.h>

// The window's pictures, drawn in code: LEDs, the four status pictures and the LAN connection.
wxBitmap DrawHostPicture(HostView::Picture picture);
// The program's icon.
wxBitmap DrawHostIcon();
