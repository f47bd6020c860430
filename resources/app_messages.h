// The program's numbered strings and its one message box routine, over the resource module
// in use and a sink that shows the box. Every box gets the caption of string 500 as the
// module in use holds it at the time of the call, and a type that names no icon gets the
// icon the window system would give it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/message_sink.h"
#include "resources/resource_module.h"
#include "update/operator_messages.h"

namespace vlx {

// `type` with the default icon added when it names none: the exclamation icon for OK and
// OK/Cancel boxes, the question icon for Yes/No and Yes/No/Cancel boxes, no icon for the
// other button sets. A type that names an icon is returned unchanged.
std::uint32_t WithDefaultIcon(std::uint32_t type);

class AppMessages final : public OperatorMessages {
 public:
  // Both references must outlive the object.
  AppMessages(const ResourceModule& module_in_use, MessageBoxSink& sink);

  // Makes `module` the module in use (start-up does it once the resource library has been
  // read). Safe while other threads look up; `module` must outlive the object.
  void UseResourceModule(const ResourceModule& module);
  const ResourceModule& ResourceModuleInUse() const;

  // Text of string `id` in the module in use; the empty text when it has no such string.
  std::u16string LoadResString(std::uint32_t id) const override;

  // Shows `text` with the caption of string 500 and the effective type (WithDefaultIcon)
  // through the sink, and returns the sink's button. The caption travels with the call, so
  // boxes of several threads never see each other's caption.
  std::int32_t MessageBox(std::u16string_view text, std::uint32_t type) override;

 private:
  std::atomic<const ResourceModule*> module_;
  MessageBoxSink& sink_;
};

}  // namespace vlx
