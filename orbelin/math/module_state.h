#pragma once
// The state of a library module (its error state, tolerances and switches,
// the tables it builds on first use) is one struct with one instance for the
// whole program, declared in the module's header with its members under the
// names the module's routines and their callers use.  A run or a test that
// wants a module as a fresh program would find it owns the instance for a
// while:
//
//   orbelin::Owned_State own(orbelin::symmetry::Space_Group_Module);
//
// gives the module a default-constructed state until `own` ends and then puts
// back the state it had.  Assigning a default-constructed state resets a
// module for good.
#include <utility>

namespace orbelin {

template <class State>
class [[nodiscard]] Owned_State {
 public:
  explicit Owned_State(State& instance) : instance_(instance), saved_(std::move(instance)) {
    instance_ = State{};
  }
  ~Owned_State() { instance_ = std::move(saved_); }
  Owned_State(const Owned_State&) = delete;
  Owned_State& operator=(const Owned_State&) = delete;

  // The state the module works on while this object lives.
  State& state() { return instance_; }

 private:
  State& instance_;
  State saved_;
};

}  // namespace orbelin
