// The console's frame: the menu bar, the target tree on the left, the page on the right and
// the status bar with the target and the unsaved-changes mark.
#pragma once

#include <afxcmn.h>
#include <afxctl.h>
#include <afxview.h>

#include <string>

namespace qxconsole {

class Console;

class MainFrame : public CFrameWnd {
public:
    explicit MainFrame(Console& console);

    // Creates the window over the whole screen with the console's menu bar, fills the
    // target tree (each target with the component beneath it) and shows it.
    BOOL CreateFrame();
    // Creates the page from its runtime class as the frame's pane, runs its initial update
    // and activates it. NULL when the class makes no view.
    CView* HostPage(CRuntimeClass* pClass);
    // Destroys the page's window (the page deletes itself).
    void RemovePage(CView* pPage);
    // Title and status bar from the console's target and modified state.
    void UpdateState();
    // Selects the component item of target `index` in the tree without telling the console.
    void ShowTarget(size_t index);

    CTreeCtrl& Tree() { return m_tree; }
    HWND MarkWindow() const { return m_mark.GetSafeHwnd(); }

    void RecalcLayout(BOOL bNotify = TRUE) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void FillTree();
    void OnTreeSelection();
    void OnMenuSelect(UINT id, UINT flags, HMENU menu);

    Console& m_console;
    CTreeCtrl m_tree;
    CStatic m_status;
    CStatic m_mark;
    bool m_quiet = false; // the frame itself changes the tree selection
};

} // namespace qxconsole
