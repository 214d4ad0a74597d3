# W0 start-up: an empty program.
