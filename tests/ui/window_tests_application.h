#pragma once
// Runs the Qt window tests of a binary: one application object for all of
// them, on Qt's offscreen platform unless another one is asked for (also
// while CTest lists the tests, which happens without the tests' environment),
// with a home and configuration folders of their own.

namespace vornel::test {

int RunWindowTests(int argc, char** argv);

}  // namespace vornel::test
