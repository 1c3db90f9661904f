/*
 * One list of the regular-expression engine's functions, each with its table name, its address and
 * the PcreEngine field it fills, drives two passes. RegisterEntryPoints stores every address in a
 * plugin table under its name. Load prepares that table, looks each name up again and writes the
 * result into the matching field of a new engine.
 */
#include "framework/text/PcreEngine.h"

#include <string>

#include "framework/runtime/PluginEntryPoints.h"
#include "framework/runtime/RuntimeException.h"
#include "framework/text/InitPluginEntrypoints.h"

namespace fw {

namespace {

using EntryPoint = PluginEntryPoints::EntryPoint;

// Every engine function: its name in the table, its address, and the slot of
// PcreEngine it fills.
template <class F>
struct Entry {
  const char* name;
  F* address;
  // A pointer to member, so Load can write the looked-up function into the right field of any
  // engine object.
  F* PcreEngine::*slot;
};
// Spelled out for compilers without C++20's deduction for aggregates.
template <class F>
Entry(const char*, F*, F* PcreEngine::*) -> Entry<F>;

// Calls visit once for each of the fifteen entries, in this fixed order; both passes share it, so
// a name is never registered without also being loaded.
template <class Visit>
void ForEachEntry(Visit&& visit) {
  visit(Entry{"pcre2_compile_8", &pcre2_compile_8, &PcreEngine::compile});
  visit(Entry{"pcre2_code_free_8", &pcre2_code_free_8, &PcreEngine::codeFree});
  visit(Entry{"pcre2_get_error_message_8", &pcre2_get_error_message_8, &PcreEngine::errorMessage});
  visit(Entry{"pcre2_jit_compile_8", &pcre2_jit_compile_8, &PcreEngine::jitCompile});
  visit(Entry{"pcre2_jit_match_8", &pcre2_jit_match_8, &PcreEngine::jitMatch});
  visit(Entry{"pcre2_match_8", &pcre2_match_8, &PcreEngine::match});
  visit(Entry{"pcre2_match_data_create_from_pattern_8", &pcre2_match_data_create_from_pattern_8,
              &PcreEngine::matchDataCreate});
  visit(Entry{"pcre2_match_data_free_8", &pcre2_match_data_free_8, &PcreEngine::matchDataFree});
  visit(Entry{"pcre2_get_ovector_pointer_8", &pcre2_get_ovector_pointer_8,
              &PcreEngine::ovectorPointer});
  visit(Entry{"pcre2_get_ovector_count_8", &pcre2_get_ovector_count_8, &PcreEngine::ovectorCount});
  visit(Entry{"pcre2_match_context_create_8", &pcre2_match_context_create_8,
              &PcreEngine::matchContextCreate});
  visit(Entry{"pcre2_match_context_free_8", &pcre2_match_context_free_8,
              &PcreEngine::matchContextFree});
  visit(Entry{"pcre2_set_match_limit_8", &pcre2_set_match_limit_8, &PcreEngine::setMatchLimit});
  visit(Entry{"pcre2_set_depth_limit_8", &pcre2_set_depth_limit_8, &PcreEngine::setDepthLimit});
  visit(Entry{"pcre2_set_heap_limit_8", &pcre2_set_heap_limit_8, &PcreEngine::setHeapLimit});
}

}  // namespace

void PcreEngine::RegisterEntryPoints(PluginEntryPoints& table) {
  // Addresses are stored under the generic EntryPoint type; Load asks for them back by each
  // function's own type.
  ForEachEntry(
      [&](auto entry) { table.Register(entry.name, reinterpret_cast<EntryPoint>(entry.address)); });
}

Ref<const PcreEngine> PcreEngine::Load() {
  InitPluginEntrypoints();
  auto engine = std::make_shared<PcreEngine>();
  const PluginEntryPoints& table = PluginEntryPoints::Instance();
  ForEachEntry([&](auto entry) {
    using F = std::remove_pointer_t<decltype(entry.address)>;
    F* fn = table.Lookup<F>(entry.name);
    // The first missing name throws; the partly filled engine is dropped with its shared_ptr and
    // never returned.
    if (!fn)
      throw RuntimeException(std::string("The regular-expression engine lacks ") + entry.name +
                             ".");
    (*engine).*(entry.slot) = fn;
  });
  return engine;
}

}  // namespace fw
