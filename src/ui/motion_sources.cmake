# Page motion and transitions.
