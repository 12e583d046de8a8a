# Tests of page motion and transitions.
