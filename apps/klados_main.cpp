// KLADOS, the dendrogram plotter: command line [treefile [parmfile [destination]]].
#include <iostream>

#include "plotter/console.h"

int main() {
  std::cout << klados::kBanner << "\n\n" << klados::kTerminated << "\n";
  return 0;
}
