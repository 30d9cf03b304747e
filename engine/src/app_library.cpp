#include "engine/app_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <gmodule.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "murmel/async/crash.h"

namespace engine {
namespace {

struct DynamicEntries {
  std::vector<std::string> needed;
  std::vector<std::string> searchPath;  // DT_RUNPATH (or DT_RPATH), separated at ':'
};

std::vector<std::string> splitFolders(std::string_view list, std::string_view separators) {
  std::vector<std::string> folders;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find_first_of(separators, start), list.size());
    if (end > start) folders.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

template <typename T>
bool readAt(std::ifstream& in, std::uint64_t offset, T& value) {
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

// The needed names and the search path of a 64-bit ELF file of this machine's byte order, read from its
// headers only (a library with its debug information is a hundred megabytes). Empty for anything else.
DynamicEntries readDynamicEntries(const std::filesystem::path& path) {
  DynamicEntries result;
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!readAt(in, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_phentsize != sizeof(Elf64_Phdr)) {
    return result;
  }
  std::vector<Elf64_Phdr> loads;
  Elf64_Phdr dynamic{};
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    if (!readAt(in, header.e_phoff + std::uint64_t{i} * sizeof segment, segment)) return result;
    if (segment.p_type == PT_LOAD) loads.push_back(segment);
    if (segment.p_type == PT_DYNAMIC) dynamic = segment;
  }
  // The dynamic section names its string table by address; the loaded segments say where that lies in the file.
  const auto fileOffset = [&loads](std::uint64_t address) -> std::optional<std::uint64_t> {
    for (const auto& load : loads) {
      if (address >= load.p_vaddr && address < load.p_vaddr + load.p_filesz) return address - load.p_vaddr + load.p_offset;
    }
    return std::nullopt;
  };
  std::vector<std::uint64_t> neededOffsets;
  std::optional<std::uint64_t> strtab;
  std::optional<std::uint64_t> runpath;
  std::optional<std::uint64_t> rpath;
  std::uint64_t strtabSize = 0;
  for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.p_filesz; at += sizeof(Elf64_Dyn)) {
    Elf64_Dyn entry{};
    if (!readAt(in, dynamic.p_offset + at, entry) || entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_NEEDED) neededOffsets.push_back(entry.d_un.d_val);
    if (entry.d_tag == DT_STRTAB) strtab = fileOffset(entry.d_un.d_ptr);
    if (entry.d_tag == DT_STRSZ) strtabSize = entry.d_un.d_val;
    if (entry.d_tag == DT_RUNPATH) runpath = entry.d_un.d_val;
    if (entry.d_tag == DT_RPATH) rpath = entry.d_un.d_val;
  }
  if (!strtab || strtabSize == 0) return result;
  std::string strings(strtabSize, '\0');
  in.seekg(static_cast<std::streamoff>(*strtab));
  if (!in.read(strings.data(), static_cast<std::streamsize>(strings.size()))) return result;
  const auto stringAt = [&strings](std::uint64_t offset) -> std::string {
    return offset < strings.size() ? std::string(strings.c_str() + offset) : std::string();
  };
  for (const auto offset : neededOffsets) {
    if (auto name = stringAt(offset); !name.empty()) result.needed.push_back(std::move(name));
  }
  // The loader ignores DT_RPATH when DT_RUNPATH is there.
  if (const auto searchPath = runpath ? runpath : rpath) {
    result.searchPath = splitFolders(stringAt(*searchPath), ":");
  }
  return result;
}

struct LoadedObjects {
  std::set<std::string> names;                  // sonames and file names
  std::vector<std::filesystem::path> folders;   // where they came from, in the order first seen
};

LoadedObjects loadedObjects() {
  LoadedObjects loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& objects = *static_cast<LoadedObjects*>(data);
        if (info->dlpi_name == nullptr || *info->dlpi_name == '\0') return 0;
        const std::filesystem::path file(info->dlpi_name);
        objects.names.insert(file.filename().string());
        if (std::find(objects.folders.begin(), objects.folders.end(), file.parent_path()) == objects.folders.end()) {
          objects.folders.push_back(file.parent_path());
        }
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
          const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          const char* strings = nullptr;
          std::optional<ElfW(Xword)> soname;
          for (; entry->d_tag != DT_NULL; ++entry) {
            // The loader makes the string table's address absolute; the kernel's vDSO keeps it relative.
            if (entry->d_tag == DT_STRTAB) {
              ElfW(Addr) address = entry->d_un.d_ptr;
              if (address < info->dlpi_addr) address += info->dlpi_addr;
              strings = reinterpret_cast<const char*>(address);
            }
            if (entry->d_tag == DT_SONAME) soname = entry->d_un.d_val;
          }
          if (strings != nullptr && soname) objects.names.insert(strings + *soname);
        }
        return 0;
      },
      &loaded);
  return loaded;
}


}  // namespace

std::vector<std::filesystem::path> librariesToLoadFirst(const std::filesystem::path& path) {
  const LoadedObjects loaded = loadedObjects();
  const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
  const std::vector<std::string> environment = splitFolders(libraryPath != nullptr ? libraryPath : "", ":;");
  std::vector<std::filesystem::path> order;
  std::set<std::string> seen = loaded.names;
  // Where the loader looks for a name `requester` needs: LD_LIBRARY_PATH, the requester's own search path,
  // then its cache, whose folders are those the libraries already loaded came from.
  const auto find = [&](const std::string& name, const DynamicEntries& requester,
                        const std::filesystem::path& requesterFolder) -> std::optional<std::filesystem::path> {
    std::vector<std::filesystem::path> folders(environment.begin(), environment.end());
    for (std::string folder : requester.searchPath) {
      if (const auto origin = folder.find("$ORIGIN"); origin != std::string::npos) {
        folder.replace(origin, 7, requesterFolder.string());
      }
      folders.emplace_back(folder);
    }
    folders.insert(folders.end(), loaded.folders.begin(), loaded.folders.end());
    for (const auto& folder : folders) {
      std::error_code error;
      if (auto candidate = folder / name; std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
  };
  const auto visit = [&](const auto& self, const std::filesystem::path& file) -> void {
    const DynamicEntries entries = readDynamicEntries(file);
    for (const auto& name : entries.needed) {
      if (!seen.insert(name).second) continue;
      const auto found = find(name, entries, file.parent_path());
      if (!found) continue;
      self(self, *found);
      order.push_back(*found);
    }
  };
  visit(visit, path);
  return order;
}

AppLibrary loadAppLibrary(const std::filesystem::path& path) {
  AppLibrary result;
  // Lazy, like the head start below (an object is bound once, by whichever open comes first).
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    result.error = why != nullptr ? why : "cannot open " + path.string();
    return result;
  }
  dlerror();
  void* symbol = dlsym(handle, kEntryPointSymbol);
  if (symbol == nullptr) {
    result.error = path.string() + " does not export " + kEntryPointSymbol;
    dlclose(handle);
    return result;
  }
  result.entry = reinterpret_cast<MurmelAppEntry*>(symbol);
  return result;
}

void preloadAppLibrary(const std::filesystem::path& path) {
  // Through GModule, not dlopen: GModule holds its lock around the loader's, and a constructor of a
  // library we bring in (libsoup's) asks GModule again. Opened bare, the loader lock would be taken
  // first here while the toolkit's thread holds GModule's lock and waits for the loader: a deadlock.
  // The handle is never closed: the library stays for the life of the process anyway.
  // Lazy binding: the loader holds its lock while it binds, and every load of the toolkit (GL, pixbuf
  // loaders, GIO modules) waits for it. Bound now, each function the library and the libraries it brings
  // call would be looked up across the whole process first (about a quarter of the loader's work); bound
  // lazily, each is looked up on its first call, most of them never at start. Every symbol it needs was
  // found when it was linked (--no-undefined).
  // One library at a time, each after those it needs: the locks are held for one library's open, not for
  // the forty the application library brings, so that the toolkit's own loads wait for one at most.
  constexpr auto flags = static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL);
  std::thread([path] {
    for (const auto& library : librariesToLoadFirst(path)) (void)g_module_open(library.c_str(), flags);
    (void)g_module_open(path.c_str(), flags);
  }).detach();
}

bool runEntryPoint(MurmelAppEntry* entry, Context& context) noexcept {
  try {
    entry(context);
    return true;
  } catch (...) {
    murmel::async::reportUncaught(std::current_exception());
    return false;
  }
}

}  // namespace engine
