// The name of the store section the page edits: the one spelling of it in the plug-in.
#pragma once

// The settings section "MailNotifier" under a machine's root, as the page binds it, its change
// callback watches it and the console's access test reads its rights.
inline constexpr char kMailNotifierSection[] = "MailNotifier";
