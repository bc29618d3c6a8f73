#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brisel::ui {

// The platform symbol names the views use, each with the Material Symbols Rounded glyph drawn in its
// place (the glyph's ligature name) and whether the filled face draws it.
struct SymbolGlyph {
  std::string_view symbol;
  std::string_view glyph;
  bool filled = false;
};

inline constexpr std::array<SymbolGlyph, 142> symbolTable{{
    // page symbols
    {"plus", "add"},
    {"folder", "folder"},
    {"bolt", "bolt"},
    {"chart.bar.xaxis", "bar_chart"},
    {"leaf", "eco"},
    {"dollarsign.square", "attach_money"},
    {"safari", "explore"},
    {"calendar", "calendar_month"},
    {"wallet.bifold", "account_balance_wallet"},
    {"puzzlepiece.extension", "extension"},
    {"doc", "description"},
    {"gearshape", "settings"},
    // toast marks
    {"checkmark", "check", true},
    {"doc.on.doc.fill", "content_copy", true},
    {"exclamationmark", "priority_high", true},
    // the picture that stands in for one that is missing
    {"questionmark.square.dashed", "help_center"},
    {"sidebar.left", "side_navigation"},
    // chat thread, composer and approval sheet
    {"arrow.left", "arrow_back"},
    {"chevron.right", "chevron_right"},
    {"chevron.down", "expand_more"},
    {"key.horizontal", "key"},
    {"checkmark.circle", "check_circle"},
    {"checkmark.circle.fill", "check_circle", true},
    {"clock", "schedule"},
    {"xmark", "close"},
    {"tablecells", "table"},
    {"photo", "image"},
    {"chevron.left.forwardslash.chevron.right", "code"},
    {"doc.text", "article"},
    {"paperclip", "attach_file"},
    {"slash.circle", "terminal"},
    {"stop.fill", "stop", true},
    {"arrow.up", "arrow_upward"},
    {"exclamationmark.triangle.fill", "warning", true},
    {"checkmark.shield", "verified_user"},
    {"touchid", "fingerprint"},
    // the on-device model's ring, prompt and sheet
    {"arrow.down", "arrow_downward"},
    {"arrow.clockwise", "refresh"},
    {"pause.fill", "pause", true},
    {"trash", "delete"},
    {"arrow.right", "arrow_forward"},
    // sidebar, compact layout and welcome
    {"bubble.left", "chat_bubble"},
    {"person.fill", "person", true},
    {"person", "person"},
    {"chevron.up.chevron.down", "unfold_more"},
    {"questionmark.circle", "help"},
    {"line.3.horizontal", "menu"},
    {"square.and.pencil", "edit_square"},
    // the placeholder of a missing logo
    {"circle.dashed", "radio_button_unchecked"},
    // memory notes and private cloud
    {"book.closed", "book_2"},
    {"lock", "lock"},
    {"lock.shield", "shield_lock"},
    {"checkmark.shield.fill", "verified_user", true},
    // chat cards
    {"info.circle", "info"},
    {"doc.on.doc", "content_copy"},
    {"xmark.shield", "gpp_bad"},
    {"xmark.shield.fill", "gpp_bad", true},
    {"xmark.circle.fill", "cancel", true},
    {"minus.circle", "do_not_disturb_on"},
    {"arrow.up.right.square", "open_in_new"},
    {"laptopcomputer", "laptop_chromebook"},
    {"cpu", "memory"},
    // the sheet kit: Back, the stand-in for a text too long for a QR code, the round actions
    {"chevron.left", "chevron_left"},
    {"qrcode", "qr_code"},
    {"arrow.up.right", "north_east"},
    {"arrow.down.left", "south_west"},
    {"arrow.left.arrow.right", "swap_horiz"},
    // the trade kit: a market load that failed, the assistant badge
    {"wifi.exclamationmark", "signal_wifi_bad"},
    {"sparkles", "auto_awesome"},
    // the wallet's lifecycle sheets and the offline-keys badge
    {"eye.slash", "visibility_off"},
    {"pencil", "edit"},
    {"exclamationmark.triangle", "warning"},
    {"airplane", "flight"},
    // the payments kit: payee tiles, the recipient's hints, the services search
    {"house.fill", "home", true},
    {"heart.fill", "favorite", true},
    {"chart.line.uptrend.xyaxis", "trending_up"},
    {"lock.fill", "lock", true},
    {"wallet.bifold.fill", "account_balance_wallet", true},
    {"at", "alternate_email"},
    {"xmark.circle", "cancel"},
    {"magnifyingglass", "search"},
    // the send sheet's recipient line and notes
    {"exclamationmark.circle", "error"},
    {"person.crop.circle.badge.checkmark", "how_to_reg"},
    // the trade kit: the catalogue's search, the market logos' built-in tiles
    {"circle.hexagongrid.fill", "hive", true},
    {"drop.fill", "water_drop", true},
    {"flame.fill", "local_fire_department", true},
    {"leaf.fill", "eco", true},
    {"atom", "orbit"},
    {"waveform.path.ecg", "ecg"},
    // the home markets card's looks, as the style picker offers them
    {"list.bullet", "format_list_bulleted"},
    {"rectangle.split.3x1", "view_week"},
    {"square.grid.2x2", "grid_view"},
    {"chart.xyaxis.line", "show_chart"},
    {"text.quote", "format_quote"},
    {"circle.circle", "adjust"},
    {"chart.bar", "bar_chart"},
    {"gauge.with.needle", "speed"},
    // the automations' rows and menus
    {"play", "play_arrow"},
    {"pause", "pause"},
    {"play.circle", "play_circle"},
    {"ellipsis", "more_horiz"},
    // the activity row's deposit
    {"tray.and.arrow.down", "move_to_inbox"},
    // the gas list's header
    {"fuelpump", "local_gas_station"},
    // batch sends
    {"list.bullet.rectangle", "list_alt"},
    {"xmark.octagon", "dangerous"},
    // the connectors: a tool server, a tool, the skills catalogue
    {"point.3.connected.trianglepath.dotted", "hub"},
    {"wrench.and.screwdriver", "handyman"},
    {"scope", "radar"},
    {"parachute", "paragliding"},
    {"doc.text.magnifyingglass", "plagiarism"},
    {"arrow.down.to.line", "download"},
    {"gift", "redeem"},
    // the balance card and the overview's wallet menu
    {"clock.arrow.circlepath", "history"},
    {"arrow.triangle.2.circlepath", "sync"},
    {"sparkle.magnifyingglass", "search_insights"},
    // the swap sheet's direction button
    {"arrow.up.arrow.down", "swap_vert"},
    // the exchange's connect sheet
    {"key", "key"},
    {"circle", "radio_button_unchecked"},
    // the file viewer's tabs and tools
    {"doc.richtext", "article"},
    {"minus.magnifyingglass", "zoom_out"},
    {"plus.magnifyingglass", "zoom_in"},
    {"eye", "visibility"},
    {"square.and.arrow.up", "ios_share"},
    // the add-funds receive stage: its tip, Share and the share menu's rows
    {"lightbulb", "lightbulb"},
    {"square.and.arrow.down", "download"},
    {"envelope", "mail"},
    // the today card's check boxes
    {"checkmark.square.fill", "check_box", true},
    {"square", "check_box_outline_blank"},
    // the connected sites' empty state
    {"globe", "language"},
    // the new-project sheet's kinds
    {"book", "menu_book"},
    {"doc.plaintext", "description"},
    {"exclamationmark.circle.fill", "error", true},
    {"arrow.uturn.backward.circle", "settings_backup_restore"},
    {"arrow.uturn.backward.circle.fill", "settings_backup_restore", true},
    // the payments page's empty schedule and payees, and the saved payees menu
    {"calendar.badge.clock", "event_upcoming"},
    {"person.crop.circle.badge.plus", "person_add"},
    {"person.crop.circle", "account_circle"},
    // the browser's page menu and notices (a saved site's star is the filled one)
    {"star", "star"},
    {"star.slash", "star", true},
    {"lock.slash", "no_encryption"},
    // the Solana tokens section's empty wallet
    {"circle.hexagongrid", "hive"},
    // the positions tab's empty account
    {"dollarsign.circle", "paid"},
}};

std::optional<SymbolGlyph> glyphFor(std::string_view symbol);

}  // namespace brisel::ui
