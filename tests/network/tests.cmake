# Tests of the network area.
