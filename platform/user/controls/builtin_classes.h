// Registration of the window classes of the basic controls.
#pragma once

namespace qx {

// Registers "Button", "Static", "Edit", "ComboBox", the combo box's drop-down list class
// "ComboLBox", "SysTreeView32", "SysHeader32" and "SysListView32" as global classes of the
// window system. The window manager calls it once, when its class table is first used; a
// class that is already registered is left as it is.
void RegisterBuiltinControlClasses();

} // namespace qx
