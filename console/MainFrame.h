// The console's frame: the menu bar, the target tree on the left, the page on the right and
// the status bar with the target and the unsaved-changes mark.
#pragma once

#include <afxcmn.h>
#include <afxctl.h>
#include <afxview.h>

#include <optional>
#include <string>

namespace qx::console {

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
    // Fills the tree afresh from the console's targets (each with the component beneath it).
    void FillTree();

    // ---- The focus between the panes
    // The page takes the focus where it last had it (else its first control).
    void FocusPage();
    void FocusTree();
    bool PageHasFocus() const;
    // F6 (Shift+F6 backwards): the focus goes to the other pane.
    void CyclePane(bool backwards);
    // Tab with the focus on nothing: the page's dialog keys go on from its last control.
    bool TabWithoutFocus(MSG* pMsg);
    // Notes where the focus is before the user's input is dispatched, and after it gives a
    // pane that was clicked without taking the focus the focus.
    void BeforeInput(const MSG& msg);
    void AfterInput(const MSG& msg);
    // The context menu of the tree's selected item at `at` (screen), or below the item.
    void ShowTreeMenu(std::optional<POINT> at);

    CTreeCtrl& Tree() { return m_tree; }
    HWND MarkWindow() const { return m_mark.GetSafeHwnd(); }

    void RecalcLayout(BOOL bNotify = TRUE) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // TVN_SELCHANGING: TRUE keeps the selection where it is.
    BOOL OnTreeSelectionChanging(const NMTREEVIEWA& change);
    void OnTreeSelection();
    // The tree's item at a point (screen), or nullptr.
    HTREEITEM TreeItemAt(POINT screen);
    void OpenFromTree();
    void OnMenuSelect(UINT id, UINT flags, HMENU menu);

    Console& m_console;
    CTreeCtrl m_tree;
    CStatic m_status;
    CStatic m_mark;
    bool m_quiet = false;       // the frame itself changes the tree selection
    HWND m_pageFocus = nullptr; // the page's control that had the focus last
};

} // namespace qx::console
