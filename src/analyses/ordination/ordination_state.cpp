/*
 * Every caller gets the same function-local static state, built on first use.
 */
#include "analyses/ordination/ordination_state.h"

namespace zk {

OrdinationState& ordinationState() {
  static OrdinationState state;
  return state;
}

}  // namespace zk
