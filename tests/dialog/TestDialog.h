// A dialog for the backend tests: it records what reaches it and runs a test's
// step once its modal run is going.
#pragma once

#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "res/Resource.h"

#include <functional>
#include <vector>

namespace dialogtest {

constexpr afx::UINT WM_RUN_STEP = afx::WM_USER + 77;
// A timer whose tick ends a run that a failing test would leave going.
constexpr afx::UINT_PTR kWatchdogTimer = 4711;

struct Received {
    afx::UINT message;
    afx::WPARAM wParam;
};

class TestDialog : public afx::CDialog {
public:
    explicit TestDialog(afx::UINT nIDTemplate, afx::CWnd* pParent = nullptr)
        : CDialog(nIDTemplate, pParent) {}

    // Runs once the modal loop delivers messages.
    std::function<void(TestDialog&)> whileRunning;
    // Commands that end the run with their own id, as the main window's handlers would.
    std::vector<int> endingCommands;
    std::vector<Received> received; // commands, WM_SYSCOMMAND and WM_CLOSE, in order
    std::vector<int> changedEdits;  // the edit controls' change notices, by id, in order
    bool initBeforeShow = false;

    // The settings form's shape, for exchange on a real form.
    afx::CString m_strServer = "pop.example.com";
    int m_nMinutes = 5;
    int m_bPlaySound = 1;
    bool exchange = false;

    std::vector<afx::UINT> Commands() const {
        std::vector<afx::UINT> commands;
        for (const auto& r : received)
            if (r.message == afx::WM_COMMAND)
                commands.push_back(afx::LOWORD(r.wParam));
        return commands;
    }

protected:
    afx::BOOL OnInitDialog() override {
        const afx::BOOL result = CDialog::OnInitDialog();
        initBeforeShow = !IsWindowVisible();
        PostMessage(WM_RUN_STEP);
        return result;
    }

    void DoDataExchange(afx::CDataExchange* pDX) override {
        if (!exchange)
            return;
        afx::DDX_Text(pDX, res::IDC_SERVER, m_strServer);
        afx::DDX_Text(pDX, res::IDC_MINUTES, m_nMinutes);
        afx::DDV_MinMaxInt(pDX, m_nMinutes, 1, 3600);
        afx::DDX_Check(pDX, res::IDC_PLAY_SOUND, m_bPlaySound);
    }

    afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam, afx::LPARAM lParam) override {
        if (message == afx::WM_TIMER && wParam == kWatchdogTimer) {
            EndDialog(-2);
            return 0;
        }
        if (message == WM_RUN_STEP) {
            if (auto step = std::move(whileRunning))
                step(*this);
            return 0;
        }
        // Commands, not the notices that controls send in the same message.
        const bool command = message == afx::WM_COMMAND && afx::HIWORD(wParam) <= 1;
        if (command || message == afx::WM_SYSCOMMAND || message == afx::WM_CLOSE)
            received.push_back({message, wParam});
        if (message == afx::WM_COMMAND && afx::HIWORD(wParam) == afx::EN_CHANGE)
            changedEdits.push_back(afx::LOWORD(wParam));
        if (message == afx::WM_COMMAND) {
            for (int id : endingCommands)
                if (afx::LOWORD(wParam) == id) {
                    EndDialog(id);
                    return 0;
                }
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

} // namespace dialogtest
