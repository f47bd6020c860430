// A resource library built by the tests from data/other_texts.rc, read back in all three
// forms (PE32 DLL, PE32+ DLL, .res): every text replaced, the missing string 1005 empty, the
// library's own dialogs and icon, and the message box routine taking its caption from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "resources/app_messages.h"
#include "resources/recording_message_sink.h"
#include "resources/resource.h"
#include "resources/resource_reader.h"
#include "support/resource_test_files.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {
namespace {

using test::Bytes;

// One stored form of the test library: the data file to read, and whether it is a PE image, read
// by ParseResourceLibrary, or a .res file, read by ParseResFile.
struct LibraryForm {
  const char* file;
  bool pe;
};

// Lets gtest name a parameter by its file in failure output instead of dumping the struct's bytes.
void PrintTo(const LibraryForm& form, std::ostream* out) { *out << form.file; }

class ResourceLibraryTest : public ::testing::TestWithParam<LibraryForm> {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so every test below can
  // dereference module_ without checking it.
  void SetUp() override {
    bytes_ = test::ReadTestDataFile(GetParam().file);
    module_ = GetParam().pe ? ParseResourceLibrary(bytes_) : ParseResFile(bytes_);
    ASSERT_NE(module_, nullptr);
  }

  Bytes bytes_;
  std::unique_ptr<ResourceModule> module_;
};

INSTANTIATE_TEST_SUITE_P(Forms, ResourceLibraryTest,
                         ::testing::Values(LibraryForm{"other_texts32.dll", true},
                                           LibraryForm{"other_texts64.dll", true},
                                           LibraryForm{"other_texts.res", false}),
                         [](const auto& param_info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so "other_texts.res" becomes "other_texts_res".
                           std::string name = param_info.param.file;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

TEST_P(ResourceLibraryTest, EveryStringIsTheLibrarysOwn) {
  // Each id paired with the text the library script gives it; the failure format deliberately
  // carries %s, %n, %x and %% for HostileFailureFormatStaysHarmless.
  const std::pair<std::uint32_t, std::u16string> expected[] = {
      {kStrAboutCommand, u"About the test library (&A)..."},
      {kStrCaption, u"Test library caption"},
      {kStrIdlePrompt, u"Connect one unit and press [Update]."},
      {kStrNoUnit, u"No unit found.\nConnect a unit."},
      {kStrSeveralUnits, u"Several units found.\nConnect only one."},
      {kStrBadControlFile, u"Bad control file."},
      {kStrFailureFormat, u"Failure %s%n%x (code=%d) 100%%"},
      {kStrSuccess, u"Update done"},
      {kStrOpenError, u"Cannot open USB"},
      {kStrUpdating, u"Updating"},
      {kStrWrongRegion, u"Unit made for another region."},
      {kStrNoSerialNumber, u"No serial number."},
  };
  for (const auto& [id, text] : expected) {
    EXPECT_EQ(module_->FindString(id), text) << "string " << id;
  }
}

// With the string absent from the library, LoadResString gives an empty text rather than the
// built-in one, and the box shown with it still takes its caption from the library.
TEST_P(ResourceLibraryTest, StringTheLibraryLacksIsMissingWithNoFallback) {
  EXPECT_FALSE(module_->FindString(kStrImageNotLoaded).has_value());
  RecordingMessageSink sink;
  AppMessages messages(*module_, sink);
  EXPECT_EQ(messages.LoadResString(kStrImageNotLoaded), u"");
  messages.MessageBox(messages.LoadResString(kStrImageNotLoaded), MB_OK);
  ASSERT_EQ(sink.Count(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text, u"");
  EXPECT_EQ(sink.Boxes()[0].caption, u"Test library caption");
}

// As the expected flags show, a box asked for with MB_OK gains MB_ICONEXCLAMATION, while one that
// already names MB_ICONINFORMATION keeps just that; both take the library's caption.
TEST_P(ResourceLibraryTest, MessageBoxCaptionIsTheLibrarysString500) {
  RecordingMessageSink sink;
  AppMessages messages(*module_, sink);
  messages.MessageBox(messages.LoadResString(kStrOpenError), MB_OK);
  messages.MessageBox(u"version", MB_ICONINFORMATION);
  const auto boxes = sink.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], (RecordedMessageBox{u"Test library caption", u"Cannot open USB",
                                          MB_OK | MB_ICONEXCLAMATION}));
  EXPECT_EQ(boxes[1], (RecordedMessageBox{u"Test library caption", u"version", MB_ICONINFORMATION}));
}

// The expected report fills only %d with the code and turns %% into a single %, leaving %s, %n and
// %x as literal text; value_or gives an empty format if the string were absent.
TEST_P(ResourceLibraryTest, HostileFailureFormatStaysHarmless) {
  EXPECT_EQ(FormatFailureReport(module_->FindString(kStrFailureFormat).value_or(u""), -11),
            u"Failure %s%n%x (code=-11) 100%");
}

TEST_P(ResourceLibraryTest, MainDialogWithSystemMenu) {
  // The extended main dialog: style, font with weight 700 and italic, size, and six controls;
  // controls 3 and 5 are checked after the progress bar's four bytes of creation data to show the
  // parse stayed aligned past them.
  const auto main = module_->FindDialog(IDD_VLX880GW_OSTREVIN_DIALOG);
  ASSERT_TRUE(main.has_value());
  EXPECT_TRUE(main->extended);
  EXPECT_EQ(main->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                             DS_SETFONT | DS_FIXEDSYS);
  EXPECT_EQ(main->ex_style, WS_EX_APPWINDOW);
  EXPECT_EQ(main->caption, u"Test updater");
  EXPECT_EQ(main->point_size, 10);
  EXPECT_EQ(main->weight, 700);
  EXPECT_TRUE(main->italic);
  EXPECT_EQ(main->charset, 0);
  EXPECT_EQ(main->typeface, u"Test Sans");
  EXPECT_EQ(main->cx, 240);
  EXPECT_EQ(main->cy, 120);
  ASSERT_EQ(main->controls.size(), 6u);
  EXPECT_EQ(main->controls[0].text.text, u"Close");
  EXPECT_EQ(main->controls[1].id, 1000u);
  // Creation data of the progress bar, and the items after it still in step.
  EXPECT_EQ(main->controls[2].creation_data, (Bytes{0x34, 0x12, 0x78, 0x56}));
  EXPECT_EQ(main->controls[3].text.text, u"<a>Version</a>");
  EXPECT_EQ(main->controls[3].cx, 40);
  EXPECT_EQ(main->controls[5].id, 1003u);
  EXPECT_EQ(main->controls[5].cy, 30);
}

// The classic-form about box: control 0 shows an icon through an ordinal text (IDR_MAINFRAME with
// SS_ICON), and its id 0xFFFF stays 0xFFFF instead of widening to 0xFFFFFFFF.
TEST_P(ResourceLibraryTest, ClassicAboutBox) {
  const auto about = module_->FindDialog(IDD_ABOUTBOX);
  ASSERT_TRUE(about.has_value());
  EXPECT_FALSE(about->extended);
  EXPECT_EQ(about->style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  EXPECT_EQ(about->caption, u"About the test library");
  EXPECT_EQ(about->point_size, 8);
  EXPECT_EQ(about->typeface, u"Test Sans");
  EXPECT_EQ(about->cx, 180);
  EXPECT_EQ(about->cy, 70);
  ASSERT_EQ(about->controls.size(), 3u);
  EXPECT_EQ(about->controls[0].class_name, u"Static");
  EXPECT_EQ(about->controls[0].text, (NameOrOrdinal{IDR_MAINFRAME, u""}));
  EXPECT_EQ(about->controls[0].style, WS_CHILD | WS_VISIBLE | SS_ICON);
  EXPECT_EQ(about->controls[0].id, 0xFFFFu);  // the classic form keeps 16-bit ids
  EXPECT_EQ(about->controls[1].text.text, u"Test library & Co");
  EXPECT_EQ(about->controls[2].class_name, u"Button");
  EXPECT_EQ(about->controls[2].id, 1u);
  EXPECT_EQ(about->controls[2].x, 120);
  EXPECT_EQ(about->controls[2].cy, 14);
}

TEST_P(ResourceLibraryTest, IconIsTheLibrarysOwn) {
  const auto icon = module_->FindIcon(IDR_MAINFRAME);
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(icon->images.size(), 1u);
  EXPECT_EQ(icon->images[0].width, 16);
  EXPECT_EQ(icon->images[0].bit_count, 4);
  EXPECT_EQ(icon->ToIcoFile(), test::ReadTestSourceDataFile("test_icon.ico"));
}

TEST_P(ResourceLibraryTest, ResourcesNamedByTextAreSteppedOver) {
  // Raw data resource 42 of type 10 holds six bytes; finding it, and string lookups afterwards,
  // show that entries named by text in the directory are skipped without upsetting the numbered
  // ones.
  EXPECT_EQ(module_->FindRawResource(10 /* raw data */, 42), (Bytes{1, 0, 2, 0, 3, 0}));
  // The type named by text is not taken for a numbered one.
  EXPECT_FALSE(module_->FindRawResource(0, 7).has_value());
  EXPECT_TRUE(module_->FindString(kStrCaption).has_value());
}

TEST_P(ResourceLibraryTest, FirstLanguageOfABlockAnswers) {
  // Block 32 exists in English and Japanese; the English one comes first in both forms.
  EXPECT_EQ(module_->FindString(kStrCaption), u"Test library caption");
}

TEST(ResourceLibraryForms, DllsAreTheTwoImageForms) {
  const Bytes pe32 = test::ReadTestDataFile("other_texts32.dll");
  const Bytes pe64 = test::ReadTestDataFile("other_texts64.dll");
  const auto magic = [](const Bytes& bytes) {
    // The value at 0x3C is the offset of the "PE\0\0" signature; 4 bytes of signature plus the
    // 20-byte file header reach the optional header's magic, 0x10B for PE32 and 0x20B for PE32+.
    const std::size_t optional = test::GetU32(bytes, 0x3C) + 24;
    return test::GetU16(bytes, optional);
  };
  EXPECT_EQ(magic(pe32), 0x10B);
  EXPECT_EQ(magic(pe64), 0x20B);
  // Neither form passes for the other container.
  EXPECT_EQ(ParseResFile(pe32), nullptr);
  // The .res file fed to the PE reader must be refused too, just as a DLL is refused by
  // ParseResFile.
  EXPECT_EQ(ParseResourceLibrary(test::ReadTestDataFile("other_texts.res")), nullptr);
}

// Before UseResourceModule the caption is the built-in Japanese one; afterwards captions and
// LoadResString both come from the library, and ResourceModuleInUse returns the very object passed
// in.
TEST(AppMessagesModule, BuiltInCaptionUntilStartUpSwitchesToTheLibrary) {
  const auto built_in = LoadBuiltInResources();
  const auto library = ParseResourceLibrary(test::ReadTestDataFile("other_texts64.dll"));
  ASSERT_NE(library, nullptr);
  RecordingMessageSink sink;
  AppMessages messages(*built_in, sink);
  messages.MessageBox(u"a", MB_OK);
  messages.UseResourceModule(*library);
  EXPECT_EQ(&messages.ResourceModuleInUse(), library.get());
  messages.MessageBox(u"b", MB_OK);
  const auto boxes = sink.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"RFモジュール ファームウェアアップデート");
  EXPECT_EQ(boxes[1].caption, u"Test library caption");
  EXPECT_EQ(messages.LoadResString(kStrIdlePrompt), u"Connect one unit and press [Update].");
}

}  // namespace
}  // namespace vlx
