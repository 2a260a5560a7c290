#include "HostPictures.h"

#include <wx/dcmemory.h>
#include <wx/brush.h>
#include <wx/pen.h>

#include <functional>

namespace
{
constexpr int LED_SIZE = 16;
constexpr int STATUS_SIZE = 32;

// A picture of the size, filled with the window colour, drawn by draw.
wxBitmap Painted(int size, const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(size, size, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
    dc.Clear();
    draw(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap Lamp(int size, const wxColour& fill, const wxColour& rim)
{
    return Painted(size,
                   [&](wxDC& dc)
                   {
                       dc.SetPen(wxPen(rim, 1));
                       dc.SetBrush(wxBrush(fill));
                       dc.DrawEllipse(1, 1, size - 2, size - 2);
                       // A small highlight makes a lit lamp read as lit.
                       dc.SetPen(*wxTRANSPARENT_PEN);
                       dc.SetBrush(wxBrush(fill.ChangeLightness(160)));
                       dc.DrawEllipse(size / 4, size / 4, size / 4, size / 4);
                   });
}

// Two half lamps: the left one lit for a, the right one for b.
wxBitmap Halves(bool a, bool b)
{
    return Painted(STATUS_SIZE,
                   [&](wxDC& dc)
                   {
                       const wxColour off(110, 110, 110);
                       dc.SetPen(wxPen(wxColour(40, 40, 40), 1));
                       dc.SetBrush(wxBrush(a ? wxColour(20, 190, 40) : off));
                       dc.DrawEllipticArc(1, 1, STATUS_SIZE - 2, STATUS_SIZE - 2, 90, 270);
                       dc.SetBrush(wxBrush(b ? wxColour(230, 150, 0) : off));
                       dc.DrawEllipticArc(1, 1, STATUS_SIZE - 2, STATUS_SIZE - 2, 270, 450);
                       dc.DrawLine(STATUS_SIZE / 2, 1, STATUS_SIZE / 2, STATUS_SIZE - 1);
                   });
}

wxBitmap LanConnection()
{
    return Painted(LED_SIZE,
                   [](wxDC& dc)
                   {
                       // Two computers joined by a cable.
                       dc.SetPen(wxPen(wxColour(0, 60, 160), 1));
                       dc.SetBrush(wxBrush(wxColour(120, 170, 240)));
                       dc.DrawRectangle(0, 2, 6, 5);
                       dc.DrawRectangle(10, 2, 6, 5);
                       dc.DrawLine(3, 7, 3, 12);
                       dc.DrawLine(13, 7, 13, 12);
                       dc.DrawLine(3, 12, 14, 12);
                   });
}
}  // namespace

wxBitmap DrawHostPicture(HostView::Picture picture)
{
    switch (picture)
    {
    case HostView::LED_ON:
        return Lamp(LED_SIZE, wxColour(30, 220, 40), wxColour(0, 90, 0));
    case HostView::LED_OFF:
        return Lamp(LED_SIZE, wxColour(40, 70, 40), wxColour(20, 30, 20));
    case HostView::STATUS_OFF:
        return Halves(false, false);
    case HostView::STATUS_A:
        return Halves(true, false);
    case HostView::STATUS_B:
        return Halves(false, true);
    case HostView::STATUS_BOTH:
        return Halves(true, true);
    case HostView::LAN_CONNECTION:
        return LanConnection();
    }
    return Lamp(LED_SIZE, wxColour(128, 128, 128), wxColour(0, 0, 0));
}

wxBitmap DrawHostIcon()
{
    return Lamp(STATUS_SIZE, wxColour(0, 120, 200), wxColour(0, 40, 90));
}
