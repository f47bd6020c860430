// The program's own resources as the build compiles and embeds them, read back through the
// resource reader: the string table to the last UTF-16 unit, both dialog templates field by
// field, the icon, the version resource and the manifest.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "resources/built_in_resources.h"
#include "resources/resource.h"
#include "resources/resource_reader.h"
#include "resources/string_table.h"
#include "support/resource_test_files.h"
#include "vlx_version.h"

namespace vlx {
namespace {

using test::Bytes;

const std::map<std::uint32_t, std::u16string>& ProgramStrings() {
  static const std::map<std::uint32_t, std::u16string> strings = {
      {101, u"VLX880GW_Ostrevinについて(&A)..."},
      {500, u"RFモジュール ファームウェアアップデート"},
      {501, u"VLX880GWを\uFF11台だけUSB接続して[アップデート]ボタンを押して下さい。"},
      {1000, u"VLX880GWが見つかりませんでした。\u000AVLX880GWをUSB接続して下さい。"},
      {1001, u"複数のVLX880GWが見つかりました。\u000AVLX880GWを\uFF11台だけUSB接続して下さい。"},
      {1002, u"制御ファイルが異常です。"},
      {1003, u"アップデート失敗(code=%d)"},
      {1004, u"アップデート成功"},
      {1005, u"ファームウェアが読み込めません。"},
      {1006, u"USBオープンエラー"},
      {1007, u"アップデート中"},
      {1010, u"別の地域向けのVLX880GWが接続されています。正しいアップデータを使ってアップデートしてください。"},
      {1011, u"シリアル番号の取得に失敗しました。"},
      {1020, u"アップデートファイル(UpDateMng.txt)のあるフォルダーを選択して下さい。"},
  };
  return strings;
}

class BuiltInResourcesTest : public ::testing::Test {
 protected:
  std::unique_ptr<ResourceModule> module_ = LoadBuiltInResources();
};

TEST_F(BuiltInResourcesTest, EveryStringHasItsExactText) {
  ASSERT_NE(module_, nullptr);
  for (const auto& [id, text] : ProgramStrings()) {
    EXPECT_EQ(module_->FindString(id), text) << "string " << id;
  }
}

TEST_F(BuiltInResourcesTest, FullWidthDigitAsciiBracketsAndLineFeedsAreThemselves) {
  const std::u16string idle = module_->FindString(501).value_or(u"");
  ASSERT_EQ(idle.substr(9, 2), u"\uFF11台");
  EXPECT_NE(idle.find(u"[アップデート]"), std::u16string::npos);
  EXPECT_EQ(idle.find(u'\uFF3B'), std::u16string::npos);  // no full-width bracket
  const std::u16string several = module_->FindString(1001).value_or(u"");
  EXPECT_EQ(std::count(several.begin(), several.end(), u'\n'), 1);
  EXPECT_EQ(std::count(several.begin(), several.end(), u'\r'), 0);
}

TEST_F(BuiltInResourcesTest, StringBlocksHoldExactlyTheTableAndNothingElse) {
  // Each block compared whole, byte for byte, with the block the table gives: this also
  // catches a stray string at an id the table does not have.
  std::map<std::uint32_t, std::vector<std::u16string>> blocks;
  for (const auto& [id, text] : ProgramStrings()) {
    auto& block = blocks[StringBlockId(id)];
    block.resize(16);
    block[id % 16] = text;
  }
  ASSERT_EQ(blocks.size(), 4u);
  for (const auto& [block_id, strings] : blocks) {
    const auto raw = module_->FindRawResource(kResourceTypeString, static_cast<std::uint16_t>(block_id));
    ASSERT_TRUE(raw.has_value()) << "block " << block_id;
    EXPECT_EQ(*raw, test::StringBlock(strings)) << "block " << block_id;
  }
  for (std::uint32_t missing : {0u, 100u, 102u, 499u, 502u, 999u, 1008u, 1009u, 1012u, 65535u, 70000u}) {
    EXPECT_FALSE(module_->FindString(missing).has_value()) << "string " << missing;
  }
}

struct ExpectedControl {
  std::uint32_t id;
  std::u16string class_name;  // compared without case
  NameOrOrdinal text;
  std::uint32_t style;
  std::int16_t x, y, cx, cy;
};

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

NameOrOrdinal Text(std::u16string text) { return NameOrOrdinal{std::nullopt, std::move(text)}; }
NameOrOrdinal Ordinal(std::uint16_t ordinal) { return NameOrOrdinal{ordinal, u""}; }

void ExpectControls(const DialogTemplate& dialog, const std::vector<ExpectedControl>& expected) {
  ASSERT_EQ(dialog.controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const DialogControl& control = dialog.controls[i];
    const ExpectedControl& want = expected[i];
    SCOPED_TRACE("control " + std::to_string(i));
    EXPECT_EQ(control.id, want.id);
    EXPECT_EQ(Lower(control.class_name), Lower(want.class_name));
    EXPECT_EQ(control.text, want.text);
    EXPECT_EQ(control.style, want.style);
    EXPECT_EQ(control.ex_style, 0u);
    EXPECT_EQ(control.help_id, 0u);
    EXPECT_EQ(control.x, want.x);
    EXPECT_EQ(control.y, want.y);
    EXPECT_EQ(control.cx, want.cx);
    EXPECT_EQ(control.cy, want.cy);
    EXPECT_TRUE(control.creation_data.empty());
  }
}

void ExpectProgramFont(const DialogTemplate& dialog) {
  EXPECT_TRUE(dialog.extended);
  EXPECT_EQ(dialog.point_size, 9);
  EXPECT_EQ(dialog.typeface, u"MS UI Gothic");
  EXPECT_EQ(dialog.weight, 0);
  EXPECT_FALSE(dialog.italic);
  EXPECT_EQ(dialog.charset, 1);
  EXPECT_TRUE(dialog.menu.empty());
  EXPECT_TRUE(dialog.window_class.empty());
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
}

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

TEST_F(BuiltInResourcesTest, AboutBoxTemplate) {
  const auto about = module_->FindDialog(IDD_ABOUTBOX);
  ASSERT_TRUE(about.has_value());
  ExpectProgramFont(*about);
  EXPECT_EQ(about->style,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS);
  EXPECT_EQ(about->style & WS_VISIBLE, 0u);
  EXPECT_EQ(about->ex_style, 0u);
  EXPECT_EQ(about->cx, 170);
  EXPECT_EQ(about->cy, 62);
  EXPECT_EQ(about->caption, u"VLX880GW_Ostrevin について");
  ExpectControls(*about, {
      {kNoId, u"Static", Ordinal(IDR_MAINFRAME), kChild | SS_ICON, 14, 14, 21, 20},
      {kNoId, u"Static", Text(u"VLX880GW_Ostrevin、バージョン 1.0.0"), kChild | SS_LEFT | SS_NOPREFIX,
       42, 14, 124, 8},
      {kNoId, u"Static", Text(u"(C) 2021-2026 Kessmor Corporation"),
       kChild | SS_LEFT | WS_GROUP, 42, 26, 124, 8},
      {1, u"Button", Text(u"OK"), kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 113, 41, 50,
       14},
  });
}

TEST_F(BuiltInResourcesTest, MainDialogTemplate) {
  const auto main = module_->FindDialog(IDD_VLX880GW_OSTREVIN_DIALOG);
  ASSERT_TRUE(main.has_value());
  ExpectProgramFont(*main);
  EXPECT_EQ(main->style,
            WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS);
  EXPECT_EQ(main->style & WS_SYSMENU, 0u);
  EXPECT_EQ(main->ex_style, WS_EX_APPWINDOW);
  EXPECT_EQ(main->cx, 231);
  EXPECT_EQ(main->cy, 112);
  EXPECT_EQ(main->caption, u"");
  // Template order is tab order: the close button first.
  ExpectControls(*main, {
      {1, u"Button", Text(u"閉じる"), kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 174, 90, 50, 15},
      {1000, u"Button", Text(u"アップデート"), kChild | BS_PUSHBUTTON | WS_TABSTOP, 7, 7, 70, 27},
      {1001, u"msctls_progress32", Text(u""), kChild | WS_BORDER, 7, 39, 217, 14},
      {1002, u"SysLink", Text(u"<a>バージョン</a>"), kChild | LWS_RIGHT | WS_TABSTOP, 188, 7, 36,
       15},
      {kNoId, u"Static", Text(u"Kessmor Corporation"), kChild | SS_LEFT | WS_GROUP, 7, 94, 78,
       11},
      {1003, u"Static", Text(u"---"), kChild | SS_LEFT | WS_GROUP, 7, 58, 217, 26},
  });
}

// Every size the system shows the program's icon at (title bar, task bar, Explorer's views up
// to the largest), each drawn for its size rather than scaled, and the 256-colour image first.
TEST_F(BuiltInResourcesTest, IconHasEverySizeTheSystemShowsAndA256ColourImage) {
  const auto icon = module_->FindIcon(IDR_MAINFRAME);
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(icon->images.size(), 6u);
  struct Size {
    int pixels;
    int bit_count;
  };
  const Size sizes[] = {{32, 8}, {16, 32}, {24, 32}, {32, 32}, {48, 32}, {256, 32}};
  for (std::size_t i = 0; i < icon->images.size(); ++i) {
    const IconImage& image = icon->images[i];
    EXPECT_EQ(image.width == 0 ? 256 : image.width, sizes[i].pixels) << i;
    EXPECT_EQ(image.bit_count, sizes[i].bit_count) << i;
    if (sizes[i].pixels == 256) {
      // The largest is a PNG, as the system expects it at that size.
      ASSERT_GE(image.data.size(), 8u);
      EXPECT_EQ(std::vector<std::uint8_t>(image.data.begin(), image.data.begin() + 4),
                (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    } else if (sizes[i].bit_count == 32) {
      // Header, BGRA rows, and the mask with rows of whole 32-bit words.
      const std::size_t pixels = static_cast<std::size_t>(sizes[i].pixels);
      EXPECT_EQ(image.data.size(), 40u + pixels * pixels * 4u + pixels * ((pixels + 31) / 32) * 4u) << i;
    }
  }
  const IconImage& image = icon->images[0];
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  EXPECT_EQ(image.color_count, 0);  // 0 stands for 256 colours
  EXPECT_EQ(image.planes, 1);
  EXPECT_EQ(image.bit_count, 8);
  // A device-independent bitmap: header, 256 palette entries, 32x32 colour indices, mask.
  ASSERT_EQ(image.data.size(), 40u + 256u * 4u + 32u * 32u + 32u * 4u);
  EXPECT_EQ(test::GetU32(image.data, 0), 40u);
  EXPECT_EQ(test::GetU32(image.data, 4), 32u);
  EXPECT_EQ(test::GetU32(image.data, 8), 64u);  // colour and mask heights together
  // Written back as an .ico, the group is the checked-in icon file byte for byte.
  EXPECT_EQ(icon->ToIcoFile(), test::ReadAppSourceFile("VLX880GW_Ostrevin.ico"));
  EXPECT_FALSE(module_->FindIcon(129).has_value());
}

// The version resource is a tree of nodes: length, value length, type, key, padding, value,
// padding, children. Collects the string values of the string file info.
void CollectVersionStrings(std::span<const std::uint8_t> node,
                           std::map<std::u16string, std::u16string>& out) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(node[at] | node[at + 1] << 8);
  };
  const std::size_t length = u16(0);
  const std::size_t value_length = u16(2);
  const bool text = u16(4) == 1;
  std::size_t at = 6;
  std::u16string key;
  while (u16(at) != 0) {
    key.push_back(static_cast<char16_t>(u16(at)));
    at += 2;
  }
  at = (at + 2 + 3) & ~std::size_t{3};
  if (text && value_length > 0) {
    std::u16string value;
    for (std::size_t i = 0; i + 1 < value_length; ++i) value.push_back(static_cast<char16_t>(u16(at + 2 * i)));
    out[key] = value;
  }
  at += text ? value_length * 2 : value_length;
  at = (at + 3) & ~std::size_t{3};
  while (at + 6 <= length) {
    const std::size_t child = u16(at);
    ASSERT_GT(child, 0u);
    CollectVersionStrings(node.subspan(at, child), out);
    at = (at + child + 3) & ~std::size_t{3};
  }
}

TEST_F(BuiltInResourcesTest, VersionResource) {
  const auto version = module_->FindRawResource(kResourceTypeVersion, 1);
  ASSERT_TRUE(version.has_value());
  ASSERT_GE(version->size(), 40u + 52u);
  // The fixed part follows the root key "VS_VERSION_INFO" (at 40 after its padding).
  EXPECT_EQ(test::GetU32(*version, 40), 0xFEEF04BDu);
  EXPECT_EQ(test::GetU32(*version, 48), 0x00010000u);  // file version 1.0
  EXPECT_EQ(test::GetU32(*version, 52), 0x00000001u);  // .0.1
  EXPECT_EQ(test::GetU32(*version, 56), 0x00010000u);  // product version 1.0
  EXPECT_EQ(test::GetU32(*version, 60), 0x00000001u);  // .0.1

  std::map<std::u16string, std::u16string> strings;
  CollectVersionStrings(*version, strings);
  EXPECT_EQ(strings[u"FileDescription"], u"VLX880GW_Ostrevin");
  EXPECT_EQ(strings[u"InternalName"], u"VLX880GW_Ostrevin.exe");
  EXPECT_EQ(strings[u"OriginalFilename"], u"VLX880GW_Ostrevin.exe");
  EXPECT_EQ(strings[u"FileVersion"], u"1.0.0.1");
  EXPECT_EQ(strings[u"ProductVersion"], u"1.0.0.1");
  EXPECT_EQ(strings[u"CompanyName"], u"Kessmor Corporation");
  EXPECT_EQ(strings[u"ProductName"], u"VLX880GW_Ostrevin");
  // An MIT program reserves no rights; the years are those of the licence.
  EXPECT_EQ(strings[u"LegalCopyright"], u"(C) 2021-2026 Kessmor Corporation");
  for (const auto& [name, value] : strings) {
    EXPECT_EQ(value.find(u"TODO"), std::u16string::npos) << "placeholder left in " << std::string(name.begin(), name.end());
  }
}

// The notice the programs show comes from the build (one source); the licence and the Debian
// copyright file, which the build does not write, state the same years and holder.
TEST(CopyrightNotice, AgreesWithTheLicenceAndThePackagesCopyrightFile) {
  const std::string holder = std::string(VLX_COPYRIGHT_YEARS) + " " + VLX_COMPANY_NAME;
  for (const char* file : {"../LICENSE", "../packaging/debian/copyright"}) {
    const std::vector<std::uint8_t> bytes = test::ReadAppSourceFile(file);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find(holder), std::string::npos) << file << " does not name " << holder;
  }
}

TEST_F(BuiltInResourcesTest, ManifestAsksForCommonControls6AsInvokerAndDpiAwareness) {
  const auto manifest = module_->FindRawResource(kResourceTypeManifest, 1);
  ASSERT_TRUE(manifest.has_value());
  const std::string text(manifest->begin(), manifest->end());
  EXPECT_NE(text.find("version=\"" VLX_FILE_VERSION_TEXT "\""), std::string::npos);
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  // "*", not "x86": the program is also built for 64-bit Windows, where a manifest that names
  // the 32-bit common controls keeps the program from starting at all.
  EXPECT_NE(text.find("processorArchitecture=\"*\" publicKeyToken"), std::string::npos);
  EXPECT_EQ(text.find("processorArchitecture=\"x86\""), std::string::npos);
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  // Per-monitor DPI awareness, and the systems the program declares it was made for (the
  // last one, Windows 10 and later, decides how the system treats it today).
  EXPECT_NE(text.find("true/pm</dpiAware>"), std::string::npos);
  EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(text.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos);
}

TEST(BuiltInResBytes, AreAResFileThatReadsBackWhole) {
  const auto bytes = BuiltInResBytes();
  ASSERT_GE(bytes.size(), 32u);
  EXPECT_NE(ParseResFile(bytes), nullptr);
  // The same bytes are not a resource library.
  EXPECT_EQ(ParseResourceLibrary(bytes), nullptr);
}

}  // namespace
}  // namespace vlx
