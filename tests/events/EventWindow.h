// A plain window of the framework that notes the messages the events concerns post.
#pragma once

#include "framework/Wnd.h"

#include <vector>

namespace eventstest {

struct Heard {
    afx::UINT message;
    afx::WPARAM wParam;
    afx::LPARAM lParam;
};

class EventWindow : public afx::CWnd {
public:
    std::vector<Heard> heard;
    std::vector<afx::UINT> noted; // the messages noted; the others go their usual way

    afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam, afx::LPARAM lParam) override {
        for (afx::UINT note : noted)
            if (message == note) {
                heard.push_back({message, wParam, lParam});
                return 1;
            }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<afx::WPARAM> ValuesOf(afx::UINT message) const {
        std::vector<afx::WPARAM> values;
        for (const auto& h : heard)
            if (h.message == message)
                values.push_back(h.wParam);
        return values;
    }
};

} // namespace eventstest
