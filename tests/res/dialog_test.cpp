// The compiled settings-page template read back field by field, an extended template with
// every optional field, and refusal of truncated templates.
#include "restest.h"
#include "resource.h"

#include <qx/dlgtemplate.h>

#include <gtest/gtest.h>

#include <strings.h>

namespace {

using qx::test::res::Resource;

// One expected control. The id is an int so that -1 can be written as in a resource script; the
// test narrows it to the 16 bits that a standard template stores.
struct ItemRow {
    int id;
    const char* className;
    WORD classAtom; // 0: the class is given by name
    DWORD style;
    short x, y, cx, cy;
    const char* text;
};

// The page's controls in template (and tab) order.
const ItemRow kItems[] = {
    {-1, "Button", 0x80, 0x50000007, 5, 5, 305, 125, ""},
    {26000, "Button", 0x80, 0x50010003, 10, 5, 72, 8, "Üzenet továbbítás"},
    {26001, "Button", 0x80, 0x50000007, 10, 15, 295, 55, "Üzenet típusok"},
    {26003, "SysTreeView32", 0, 0x50811000, 15, 24, 285, 32, "Tree1"},
    {26011, "Button", 0x80, 0x50010003, 15, 57, 285, 8, "Üzenetrészletezés küldése"},
    {26002, "Button", 0x80, 0x50000007, 10, 70, 295, 55, "Továbbítási címek"},
    {26004, "SysTreeView32", 0, 0x50811020, 15, 80, 285, 24, "Tree1"},
    {26009, "Static", 0x82, 0x50020000, 15, 110, 49, 8, "Email cím:"},
    {26005, "Edit", 0x81, 0x50810080, 65, 108, 185, 12, ""},
    {26006, "Button", 0x80, 0x50010000, 255, 107, 45, 14, "Tallóz ..."},
    {26008, "Button", 0x80, 0x50010000, 125, 135, 55, 15, "Felvesz"},
    {26007, "Button", 0x80, 0x50010000, 190, 135, 55, 15, "Töröl"},
    {4000, "Button", 0x80, 0x50010000, 255, 135, 50, 15, ""},
    {4001, "Button", 0x80, 0x40000001, 255, 135, 50, 15, "Hidden!!!!!!!"},
    {26010, "ComboBox", 0x85, 0x40210003, 5, 136, 105, 79, ""},
};

TEST(DialogTemplate, SettingsPageMatchesItsLayout) {
    const auto data = Resource(nullptr, RT_DIALOG, IDD_MAILNOTIFIER);
    ASSERT_FALSE(data.empty());
    qx::DialogTemplate t;
    ASSERT_TRUE(qx::ParseDialogTemplate(data.data(), data.size(), t));

    EXPECT_FALSE(t.extended);
    // This is WS_CHILD with DS_SETFONT (0x40). The second flag says that a point size and a face
    // name follow the title, hence hasFont below.
    EXPECT_EQ(t.style, 0x40000040u);
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 316);
    EXPECT_EQ(t.cy, 156);
    EXPECT_EQ(t.menuName, "");
    EXPECT_EQ(t.menuOrdinal, 0);
    EXPECT_EQ(t.className, "");
    EXPECT_EQ(t.classAtom, 0);
    EXPECT_EQ(t.title, "");
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.faceName, "MS Sans Serif");
    // A standard template stores no weight or italic flag, so the parser has to fill in these two
    // values itself.
    EXPECT_EQ(t.weight, 400);
    EXPECT_FALSE(t.italic);

    // This must stop the test on a mismatch, since the loop indexes t.items by the length of
    // kItems.
    ASSERT_EQ(t.items.size(), std::size(kItems));
    for (size_t i = 0; i < std::size(kItems); ++i) {
        const ItemRow& want = kItems[i];
        const qx::DialogItemTemplate& got = t.items[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1) + ", id " + std::to_string(want.id));
        // The id -1 becomes 0xFFFF, or 65535, which is how the template holds it.
        EXPECT_EQ(got.id, static_cast<WORD>(want.id));
        EXPECT_EQ(got.classAtom, want.classAtom);
        // Class names compare without case, as window classes do.
        EXPECT_EQ(strcasecmp(got.className.c_str(), want.className), 0) << got.className;
        // For a class given by atom the template holds no name, so the parser supplies it, for
        // example "Button" for 0x80. That spelling is fixed, and the comparison can be exact.
        if (want.classAtom != 0) {
            EXPECT_EQ(got.className, want.className);
        }
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_FALSE(got.textIsOrdinal);
        // Template strings are UTF-16, so the accented captions also check the conversion to the
        // byte strings used in kItems.
        EXPECT_EQ(got.text, want.text);
        EXPECT_TRUE(got.creationData.empty());
    }
}

TEST(DialogTemplate, ExtendedTemplateKeepsEveryField) {
    qx::test::res::TestLibrary lib;
    ASSERT_NE(lib.Module(), nullptr);
    const auto data = Resource(lib.Module(), RT_DIALOG, 100);
    ASSERT_FALSE(data.empty());
    qx::DialogTemplate t;
    ASSERT_TRUE(qx::ParseDialogTemplate(data.data(), data.size(), t));

    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.helpId, 99u);
    EXPECT_EQ(t.style, 0x80C80048u);
    EXPECT_EQ(t.exStyle, 0x100u);
    EXPECT_EQ(t.x, 1);
    EXPECT_EQ(t.y, 2);
    EXPECT_EQ(t.cx, 200);
    EXPECT_EQ(t.cy, 100);
    // The menu is given by number here, where the settings page has neither a number nor a name.
    EXPECT_EQ(t.menuOrdinal, 55);
    EXPECT_EQ(strcasecmp(t.className.c_str(), "OwnDialogClass"), 0) << t.className;
    EXPECT_EQ(t.title, "Prüfung");
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.weight, 700);
    EXPECT_TRUE(t.italic);
    EXPECT_EQ(t.charset, 238);
    EXPECT_EQ(t.faceName, "Liberation Sans");

    ASSERT_EQ(t.items.size(), 3u);
    const auto& ok = t.items[0];
    // An extended template has 32-bit ids. Cut to 16 bits, 70000 would come out as 4464.
    EXPECT_EQ(ok.id, 70000u);
    EXPECT_EQ(ok.helpId, 77u);
    EXPECT_EQ(ok.exStyle, 4u);
    EXPECT_EQ(ok.style, 0x50010001u);
    EXPECT_EQ(ok.className, "Button");
    EXPECT_EQ(ok.text, "Ok");

    const auto& icon = t.items[1];
    EXPECT_EQ(icon.className, "Static");
    // Coordinates are signed 16-bit values; read as unsigned, this one would be 65535.
    EXPECT_EQ(icon.x, -1);
    // The icon's text is a resource number instead of a string, so it arrives in textOrdinal.
    EXPECT_TRUE(icon.textIsOrdinal);
    EXPECT_EQ(icon.textOrdinal, 42);

    const auto& own = t.items[2];
    EXPECT_EQ(own.classAtom, 0);
    EXPECT_EQ(strcasecmp(own.className.c_str(), "OwnClass"), 0) << own.className;
    // The creation data are the words 1, 2 and 3, low byte first, without the size that precedes
    // them in the template.
    EXPECT_EQ(own.creationData, (std::vector<BYTE>{1, 0, 2, 0, 3, 0}));
}

// Every cut of a template is refused; each prefix sits in a buffer of its own size so that
// a read past the end is caught by the address sanitizer.
TEST(DialogTemplate, TruncatedTemplatesAreRefused) {
    const auto data = Resource(nullptr, RT_DIALOG, IDD_MAILNOTIFIER);
    ASSERT_FALSE(data.empty());
    // The loop stops one byte short of the full size, because the whole template is valid. Even
    // the loss of the last byte alone must be refused.
    for (size_t n = 0; n < data.size(); ++n) {
        const std::vector<uint8_t> prefix(data.begin(), data.begin() + n);
        qx::DialogTemplate t;
        EXPECT_FALSE(qx::ParseDialogTemplate(prefix.data(), prefix.size(), t)) << n;
        // A failed parse must not leave behind the controls it had read before the cut.
        EXPECT_TRUE(t.items.empty());
    }
    // A null pointer is refused even though the length claims 100 bytes.
    qx::DialogTemplate t;
    EXPECT_FALSE(qx::ParseDialogTemplate(nullptr, 100, t));
}

// A count far beyond the data ends at the data, without building the missing items.
TEST(DialogTemplate, ItemCountBeyondTheDataIsRefused) {
    const auto data = Resource(nullptr, RT_DIALOG, IDD_MAILNOTIFIER);
    // The two writes below need the whole fixed header to be present.
    ASSERT_GE(data.size(), sizeof(DLGTEMPLATE));
    std::vector<uint8_t> bytes(data.begin(), data.end());
    // Both bytes of the 16-bit count are set, so the header claims 65535 controls while the data
    // hold the 15 of kItems.
    bytes[offsetof(DLGTEMPLATE, cdit)] = 0xFF;
    bytes[offsetof(DLGTEMPLATE, cdit) + 1] = 0xFF;
    qx::DialogTemplate t;
    EXPECT_FALSE(qx::ParseDialogTemplate(bytes.data(), bytes.size(), t));
}

} // namespace
