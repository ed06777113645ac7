# Each folder finds the libraries its own targets link, where they link them; what is found is global, so a
# target that links a library through another one resolves it anywhere in the tree.
set(CMAKE_AUTOMOC ON)
set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)
# Every target links Qt Core.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
