// The add-machine dialog: two labelled edits, OK and Cancel.
#include "AddMachineDialog.h"

#include "ConsoleTexts.h"
#include "DialogParts.h"

namespace qx::console {

namespace {

constexpr int kNameId = 1001;
constexpr int kDomainId = 1002;

// Lives on AskMachine's stack for the length of the modal call; DialogProc reaches it through
// DWLP_USER. `check` is borrowed from the caller, and `chosen` is filled only once `check` has
// accepted the input.
struct DialogData {
    bool hungarian;
    const std::function<std::string(const RemoteMachine&)>* check;
    RemoteMachine chosen;
};

// The buffer holds 511 characters and the terminator, well above the 253 that EM_LIMITTEXT lets
// the user enter in either edit.
std::string TextOf(HWND h) {
    char text[512] = "";
    GetWindowTextA(h, text, sizeof text);
    return text;
}

// Messages sent before WM_INITDIALOG find a null `data`, because DWLP_USER is not set until then;
// hence the test before OK uses it.
INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        data = reinterpret_cast<DialogData*>(lParam);
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        const bool hu = data->hungarian;
        SetWindowTextA(dlg, Say(Text::AddMachineTitle, hu));
        AddControl(dlg, 0, "Static", Say(Text::MachineNameLabel, hu), SS_LEFT,
                   DialogUnits(dlg, 7, 9, 96, 8), -1);
        HWND name =
            AddControl(dlg, WS_EX_CLIENTEDGE, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                       DialogUnits(dlg, 106, 7, 120, 12), kNameId);
        SendMessageA(name, EM_LIMITTEXT, 253, 0);
        AddControl(dlg, 0, "Static", Say(Text::MachineDomainLabel, hu), SS_LEFT,
                   DialogUnits(dlg, 7, 27, 96, 8), -1);
        HWND domain =
            AddControl(dlg, WS_EX_CLIENTEDGE, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                       DialogUnits(dlg, 106, 25, 120, 12), kDomainId);
        SendMessageA(domain, EM_LIMITTEXT, 253, 0);
        AddControl(dlg, 0, "Button", Say(Text::Ok, hu), WS_TABSTOP | BS_DEFPUSHBUTTON,
                   DialogUnits(dlg, 122, 46, 50, 14), IDOK);
        AddControl(dlg, 0, "Button", Say(Text::Cancel, hu), WS_TABSTOP | BS_PUSHBUTTON,
                   DialogUnits(dlg, 176, 46, 50, 14), IDCANCEL);
        SetFocus(name);
        // FALSE keeps the focus just set on the name edit; TRUE would let the dialog manager
        // choose the control.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && data) {
            RemoteMachine m{TextOf(GetDlgItem(dlg, kNameId)), TextOf(GetDlgItem(dlg, kDomainId))};
            std::string problem = (*data->check)(m);
            // A refusal skips EndDialog, so both edits keep their text for correction.
            if (!problem.empty()) {
                MessageBoxA(dlg, problem.c_str(), Say(Text::AddMachineTitle, data->hungarian),
                            MB_OK | MB_ICONEXCLAMATION);
                SetFocus(GetDlgItem(dlg, kNameId));
                return TRUE;
            }
            data->chosen = m;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        // Escape and the close box arrive here too, as IDCANCEL.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

std::optional<RemoteMachine>
AskMachine(HWND owner, bool hungarian,
           const std::function<std::string(const RemoteMachine&)>& check) {
    // The size leaves a margin of 7 units past the controls: Cancel ends at 176 + 50 = 226 across
    // and 46 + 14 = 60 down, giving 233 by 67.
    std::vector<WORD> tpl = EmptyDialogTemplate(233, 67);
    DialogData data{hungarian, &check, {}};
    INT_PTR rc = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(tpl.data()),
                                         owner, DialogProc, reinterpret_cast<LPARAM>(&data));
    // A dialog that could not be created returns 0 or -1, so the caller sees it as a cancel.
    if (rc != IDOK)
        return std::nullopt;
    return data.chosen;
}

} // namespace qx::console
