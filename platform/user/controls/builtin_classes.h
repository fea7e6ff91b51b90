// Registration of the window classes of the basic controls.
#pragma once

namespace qx {

// Registers "Button", "Static", "Edit", "ComboBox" and the combo box's drop-down list class
// "ComboLBox" as global classes of the window system. The window manager calls it once, when
// its class table is first used; a class that is already registered is left as it is.
void RegisterBuiltinControlClasses();

} // namespace qx
