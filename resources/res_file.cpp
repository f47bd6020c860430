#include "resources/res_file.h"

#include <memory>
#include <utility>
#include <vector>

#include "resources/byte_reader.h"
#include "resources/resource_reader.h"

namespace vlx {
namespace {

// Data version, memory flags, language, version and characteristics after the names.
constexpr std::size_t kHeaderTailSize = 16;
constexpr std::size_t kEmptyRecordHeaderSize = 32;

struct Record {
  std::uint32_t data_size = 0;
  std::uint32_t header_size = 0;
  NameOrOrdinal type;
  NameOrOrdinal name;
};

// Reads the record at `offset`; nothing when its header or data leave the file or its
// names and fixed fields do not fit in its header.
std::optional<Record> ReadRecord(std::span<const std::uint8_t> bytes, std::size_t offset) {
  ByteReader reader(bytes, offset);
  Record record;
  record.data_size = reader.U32();
  record.header_size = reader.U32();
  if (!reader.ok() || record.header_size > bytes.size() - offset) return std::nullopt;
  // The names and fixed fields are read inside the header's own bytes only.
  ByteReader header(bytes.subspan(offset, record.header_size), 8);
  record.type = header.NameOrOrd();
  record.name = header.NameOrOrd();
  header.AlignTo4();
  header.Skip(kHeaderTailSize);
  if (!header.ok()) return std::nullopt;
  const std::size_t data_offset = offset + record.header_size;
  if (record.data_size > bytes.size() - data_offset) return std::nullopt;
  return record;
}

bool IsEmptyRecord(const Record& record) {
  return record.data_size == 0 && record.header_size == kEmptyRecordHeaderSize &&
         record.type.ordinal == 0 && record.name.ordinal == 0;
}

}  // namespace

std::optional<ResourceTable> IndexResFile(std::span<const std::uint8_t> bytes) {
  const auto first = ReadRecord(bytes, 0);
  if (!first || !IsEmptyRecord(*first)) return std::nullopt;

  ResourceTable table;
  std::size_t offset = kEmptyRecordHeaderSize;
  while (offset < bytes.size()) {
    const auto record = ReadRecord(bytes, offset);
    if (!record) return std::nullopt;
    const std::size_t data_offset = offset + record->header_size;
    // Only numbered resources are looked up; records named by text are skipped.
    if (record->type.ordinal && record->name.ordinal && *record->type.ordinal != 0) {
      table.Add(*record->type.ordinal, *record->name.ordinal,
                ResourceLocation{data_offset, record->data_size});
    }
    // The next record starts on a four-byte boundary; the last one may go unpadded.
    const std::size_t end = data_offset + record->data_size;
    const std::size_t padding = (4u - end % 4u) % 4u;
    if (padding > bytes.size() - end) break;
    offset = end + padding;
  }
  return table;
}

std::unique_ptr<ResourceModule> ParseResFile(std::span<const std::uint8_t> file_bytes) {
  auto table = IndexResFile(file_bytes);
  if (!table) return nullptr;
  return std::make_unique<TableResourceModule>(
      std::vector<std::uint8_t>(file_bytes.begin(), file_bytes.end()), std::move(*table));
}

}  // namespace vlx
